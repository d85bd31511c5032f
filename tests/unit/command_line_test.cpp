/*
 * Checks three things that sit between a second start of the program and the running copy:
 * panel_command::parse turning arguments into a command or a refusal, the command channel carrying
 * those arguments across and an answer back, and battery_notice choosing the tray tooltip and a
 * one-time low warning. The channel tests build on command_channel_test: listen() starts the
 * server, exchange() sends raw request bytes and reads the answer, received collects each argument
 * list that reached the handler, and serve_messages runs message-thread work, which a request
 * needs before it is answered.
 */
#include "app/battery_notice.h"
#include "control/panel_command.h"
#include "tests/support/command_channel_fixture.h"

// Each row is one start's argument list with the kind it must parse to and a piece of the refusal
// text. The rows cover per-field ranges (volume 0-8, denoiseLevel only 0, 6 or 14), a value too
// large for an int, an empty value, a missing '=', a field name in the wrong case, fields the
// device owns, repeated flags and extra arguments.
TEST(panel_command, reads_what_a_start_is_given)
{
    struct row
    {
        // An empty string gives no arguments at all, which must parse as show.
        const char* args; // separated by |
        panel_command::kind kind;
        // Empty for the rows that parse, since any error text contains the empty string.
        const char* error; // part of the message for invalid ones
    };
    const row rows[] = {
        {"", panel_command::show, ""},
        {"--status", panel_command::status, ""},
        {"--status|--json", panel_command::status, ""},
        {"--status|--xml", panel_command::invalid, "usage"},
        {"--status|--watch", panel_command::status, ""},
        {"--status|--watch|--json", panel_command::status, ""},
        {"--status|--watch|--watch", panel_command::invalid, "usage"},
        {"--set|volume1=5|eqPreset=10", panel_command::set, ""},
        {"--set", panel_command::invalid, "usage"},
        {"--set|volume1=9", panel_command::invalid, "0-8"},
        {"--set|denoiseLevel=7", panel_command::invalid, "0,6,14"},
        {"--set|volume1=-1", panel_command::invalid, "0-8"},
        {"--set|volume1=99999999999", panel_command::invalid, "0-8"},
        {"--set|volume1=", panel_command::invalid, "0-8"},
        {"--set|volume1", panel_command::invalid, "unknown field"},
        {"--set|Volume1=1", panel_command::invalid, "unknown field"},
        {"--set|batteryVoltage=1", panel_command::invalid, "device's own"},
        {"--set|linkState=0", panel_command::invalid, "device's own"},
        {"--set|reserved9=0", panel_command::invalid, "device's own"},
        {"--mode|3", panel_command::mode, ""},
        {"--mode|6", panel_command::invalid, "0-5"},
        {"--mode|3|4", panel_command::invalid, "usage"},
        {"--mute|4|toggle", panel_command::mute, ""},
        {"--mute|0|on", panel_command::invalid, "1-4"},
        {"--mute|1|maybe", panel_command::invalid, "toggle"},
        {"--preset|2", panel_command::preset, ""},
        {"--preset|0", panel_command::invalid, "from 1"},
        {"--preset|Hall 2", panel_command::preset, ""},
        {"--play|ding", panel_command::play, ""},
        {"--preset|next", panel_command::preset, ""},
        {"--preset|previous|2", panel_command::invalid, "usage"},
        {"--stop-sounds", panel_command::stop_sounds, ""},
        {"--board|toggle", panel_command::board, ""},
        {"--board|maybe", panel_command::invalid, "toggle"},
        {"--board", panel_command::invalid, "usage"},
        {"--help", panel_command::help, ""},
        {"--version", panel_command::version, ""},
        {"status", panel_command::invalid, "unknown command"},
    };
    for (const auto& r : rows)
    {
        // No quote characters are given to fromTokens, so "Hall 2" stays a single argument and is
        // not split at the space.
        const auto args = juce::StringArray::fromTokens(r.args, "|", "");
        const auto c = panel_command::parse(args);
        EXPECT_EQ(c.what, r.kind) << r.args;
        EXPECT_TRUE(c.error.contains(r.error)) << r.args << ": " << c.error;
    }
    // sets holds one (byte index, value) pair per field, in the order the fields were given:
    // volume3=2 becomes {6, 2} and mode=5 becomes {0, 5}.
    const auto set = panel_command::parse({"--set", "volume3=2", "mode=5"});
    EXPECT_EQ(set.sets, (std::vector<std::pair<int, int>>{{6, 2}, {0, 5}})); // volume3 is byte 6
    // The preset argument fills text when it is not a number and number when it is, so "12" gives
    // number 12.
    EXPECT_EQ(panel_command::parse({"--preset", "Hall 2"}).text, "Hall 2");
    EXPECT_EQ(panel_command::parse({"--preset", "12"}).number, 12);
}

// A request carrying non-ASCII text and an empty last argument must arrive as the same list and be
// answered with status 0.
TEST_F(command_channel_test, carries_arguments_and_answers)
{
    // With no server listening yet and a time-out of 0, there is nothing to connect to.
    EXPECT_EQ(platform::connect_to_running_copy(app, 0), nullptr);
    auto server = listen();
    // The listener is the first copy, so it sees no other.
    ASSERT_FALSE(server->another_copy_runs());
    // A second single_instance built after the listener finds it.
    EXPECT_TRUE(platform::single_instance(app, nullptr).another_copy_runs());

    // The trailing empty string checks that an empty argument survives encoding as an argument of
    // its own.
    const juce::StringArray args{"--preset", juce::CharPointer_UTF8("混响 Hall"), ""};
    const auto reply = exchange(command_channel::encode_request(args));
    EXPECT_EQ(reply.status, 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], args);
}

// A request is a 4-byte little-endian length followed by that many bytes of NUL-ended UTF-8
// arguments; each bad one must get status 2 and never reach the handler.
TEST_F(command_channel_test, refuses_what_a_hostile_client_sends)
{
    auto server = listen();
    auto with_length = [](uint32_t n, const std::string& payload)
    {
        // Low byte first: 4097 becomes the bytes 0x01, 0x10, 0x00, 0x00.
        std::string s{(char)(n & 0xff), (char)((n >> 8) & 0xff), (char)((n >> 16) & 0xff), (char)(n >> 24)};
        return s + payload;
    };
    struct row
    {
        std::string bytes;
        const char* says;
    };
    const row rows[] = {
        {with_length(4097, std::string(4097, 'a')), "larger than 4096"},
        {with_length(0xffffffffu, ""), "larger than 4096"},
        {with_length(6, std::string("--st\xff\0", 6)), "not valid UTF-8"},
        {with_length(6, std::string("\xc3\0--a\0", 6)), "not valid UTF-8"},
        {with_length(10, std::string("--play\0\xff\xfe\0", 10)), "not valid UTF-8"},     // once taken
        {with_length(11, std::string("--play\0\xed\xa0\x80\0", 11)), "not valid UTF-8"}, // a surrogate
        {with_length(10, "abc"), "cut short"},             // and then silent: the time-out ends it
        {with_length(3, std::string("abc")), "cut short"}, // not NUL-ended
    };
    // The rows refuse a length over 4096 before any payload is read, then a bad lead byte, a
    // sequence cut short, a surrogate, a payload shorter than its length, and arguments without a
    // final NUL.
    for (const auto& r : rows)
    {
        const auto reply = exchange(r.bytes);
        EXPECT_EQ(reply.status, 2) << r.says;
        EXPECT_TRUE(reply.text.contains(r.says)) << reply.text;
    }
    EXPECT_TRUE(received.empty());
    // A request of exactly the limit is taken.
    std::string full;
    // 1024 times "abc" plus NUL is exactly 4096 bytes: four arguments' worth per step, no more.
    for (int i = 0; i < 4096 / 4; ++i)
        full += std::string("abc", 3) + '\0';
    EXPECT_EQ(exchange(with_length(4096, full)).status, 0);
}

// A connection that never sends must not delay the answer to another one.
TEST_F(command_channel_test, a_silent_client_holds_up_nobody)
{
    auto server = listen();
    auto silent = platform::connect_to_running_copy(app, 1000);
    ASSERT_NE(silent, nullptr);
    const auto reply = exchange(command_channel::encode_request({"--status"}));
    EXPECT_EQ(reply.text, "got --status");
    // The next one was answered while the silent one was still being waited for.
    command_channel::answer dropped;
    // 50 ms is too short for the server's time-out, so no answer is there yet.
    EXPECT_FALSE(command_channel::read_answer(*silent, dropped, 50)); // nothing there yet
    // Then the silent one is dropped with a refusal once its time is up.
    EXPECT_TRUE(command_channel::read_answer(*silent, dropped, 5000));
    EXPECT_EQ(dropped.status, 2);
}

// A deck's multi-action or a script firing many commands together: each caller waits its turn,
// none is turned away, while a few silent ones hold a thread each.
TEST_F(command_channel_test, many_callers_at_once_are_all_answered)
{
    // 300 threads connect at once while 4 silent connections each hold a server thread; every
    // caller must be answered and every request handled once.
    auto server = listen();
    std::vector<std::unique_ptr<platform::local_connection>> silent;
    for (int i = 0; i < 4; ++i)
        silent.push_back(platform::connect_to_running_copy(app, 1000));
    constexpr int callers = 300;
    std::atomic<int> answered{0}, finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back(
            [&, i]
            {
                // The 10 s connect time-out lets a caller wait while the server is busy instead of
                // failing at once.
                if (auto c = platform::connect_to_running_copy(app, 10000))
                {
                    const auto request = command_channel::encode_request({"--status", juce::String(i)});
                    command_channel::answer reply;
                    // The fixture's handler answers "got" and the arguments joined by commas, so
                    // each thread checks that the answer is its own.
                    if (c->write(request.data(), (int)request.size()) &&
                        command_channel::read_answer(*c, reply, 30000) && reply.status == 0 &&
                        reply.text == "got --status," + juce::String(i))
                        ++answered;
                }
                ++finished;
            });
    // At most 6000 rounds of 10 ms, about 60 s, serving the message thread until every thread has
    // finished; the requests cannot be answered without it.
    for (int i = 0; i < 6000 && finished < callers; ++i)
        serve_messages(10);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(answered, callers);
    EXPECT_EQ((int)received.size(), callers);
}

TEST_F(command_channel_test, ends_while_a_request_waits_for_the_message_thread)
{
    auto server = listen();
    int ended = -2; // what the caller's read came to: 0 the channel closed, -1 it waited in vain
    std::thread client(
        [&]
        {
            if (auto c = platform::connect_to_running_copy(app, 1000))
            {
                const auto request = command_channel::encode_request({"--status"});
                c->write(request.data(), (int)request.size());
                char byte;
                // read gives 0 when the channel closes and -1 when the 10 s run out.
                ended = c->read(&byte, 1, 10000);
            }
        });
    juce::Thread::sleep(300); // the request is read and waits for this thread, which does not pump
    // A server stuck waiting would be killed at its threads' time-out and never close the channel.
    server.reset();
    client.join();
    EXPECT_EQ(ended, 0);
    serve_messages(30); // the late work finds nobody
}

// The tooltip names the level only when it is above 0; the warning comes once when the level
// reaches 1 and comes again only after a level above 1 has been seen, so a 0 in between does not
// count.
TEST(battery_notice, tooltip_and_one_low_warning)
{
    battery_notice notice;
    struct step
    {
        int level;
        const char* tooltip;
        bool warn;
    };
    const step steps[] = {
        {0, "Tavri控制面板", false},
        {3, "Tavri控制面板 - 电量 3/6", false},
        {1, "Tavri控制面板 - 电量 1/6", true},
        {1, "Tavri控制面板 - 电量 1/6", false},
        {0, "Tavri控制面板", false},
        {1, "Tavri控制面板 - 电量 1/6", false}, // not until above 1
        {2, "Tavri控制面板 - 电量 2/6", false},
        {1, "Tavri控制面板 - 电量 1/6", true},
    };
    for (const auto& s : steps)
    {
        // With false, update gives the texts the table expects; tooltip_for and low_text with true
        // give the other language.
        const auto shown = notice.update(s.level, false);
        EXPECT_EQ(shown.tooltip, juce::String(juce::CharPointer_UTF8(s.tooltip)));
        EXPECT_EQ(shown.warn, s.warn) << s.level;
    }
    EXPECT_EQ(battery_notice::tooltip_for(4, true), "Tavri Control Panel - battery 4/6");
    EXPECT_EQ(battery_notice::low_text(true), "Battery low, please charge");
}
