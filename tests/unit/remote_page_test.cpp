/*
 * Tests remote access to the panel's page at three levels. remote_access::check gives a verdict
 * from the settings, Host, Origin and token. The remote_page_server fixture talks HTTP to a real
 * server on loopback: it serves the page, the published state and lists, a stream of changes and
 * commands, which are checked and then handed to a handler on the message thread. The last test
 * drives the tray menu, which switches the page, network access and its token on and off, copies
 * the address and keeps the choices in set.ini.
 */
#include "app/mytrayicon.h"
#include "app/panel_engines.h"
#include "control/panel_command.h"
#include "control/remote_page.h"
#include "control/remote_page_server.h"
#include "platform/program_settings.h"
#include "tests/support/alert_watch.h"
#include "tests/support/command_channel_fixture.h"
#include <httplib.h>

using remote_access::verdict;

TEST(remote_access, who_may_use_the_page)
{
    // Loopback settings have port 40440, no network access and no token; the network settings hold
    // a 32-character token.
    const remote_access::settings loopback{40440, false, {}};
    const remote_access::settings network{40440, true, "0123456789abcdef0123456789abcdef"};
    const std::string token = network.token;
    struct row
    {
        // A reference into the two settings above, which outlive the table.
        const remote_access::settings& s;
        const char *host, *origin;
        std::string token;
        verdict expected;
    } rows[] = {
        {loopback, "127.0.0.1:40440", "", "", verdict::allowed},
        {loopback, "localhost:40440", "", "", verdict::allowed},
        {loopback, "LocalHost:40440", "", "", verdict::allowed},
        {loopback, "[::1]:40440", "", "", verdict::allowed},
        {loopback, "127.0.0.1:40440", "http://127.0.0.1:40440", "", verdict::allowed},
        // A name pointed at 127.0.0.1 by its owner (DNS rebinding), another port, no Host.
        {loopback, "evil.example:40440", "", "", verdict::bad_host},
        {loopback, "127.0.0.1.evil.example:40440", "", "", verdict::bad_host},
        {loopback, "127.0.0.1:40441", "", "", verdict::bad_host},
        {loopback, "127.0.0.1", "", "", verdict::bad_host},
        {loopback, "", "", "", verdict::bad_host},
        {loopback, "127.0.0.1:4x", "", "", verdict::bad_host},
        {loopback, "127.0.0.1:40440:1", "", "", verdict::bad_host},
        {loopback, "[::1", "", "", verdict::bad_host},
        {loopback, ":40440", "", "", verdict::bad_host},
        // Another site in the user's browser.
        {loopback, "127.0.0.1:40440", "http://evil.example", "", verdict::bad_origin},
        {loopback, "127.0.0.1:40440", "null", "", verdict::bad_origin},
        {loopback, "127.0.0.1:40440", "https://127.0.0.1:40440", "", verdict::bad_origin},
        {loopback, "127.0.0.1:40440", "http://localhost:40440", "", verdict::bad_origin},
        // Network access: any address of this machine, always with the token.
        {network, "192.168.1.5:40440", "", token, verdict::allowed},
        {network, "192.168.1.5:40440", "http://192.168.1.5:40440", token, verdict::allowed},
        {network, "192.168.1.5:40440", "", "", verdict::bad_token},
        {network, "127.0.0.1:40440", "", "", verdict::bad_token},
        {network, "192.168.1.5:40440", "", token.substr(1), verdict::bad_token},
        {network, "192.168.1.5:40440", "", std::string(token).replace(31, 1, "0"), verdict::bad_token},
        {network, "192.168.1.5:40440", "http://evil.example", token, verdict::bad_origin},
    };
    for (const auto& r : rows)
        EXPECT_EQ(remote_access::check(r.s, r.host, r.origin, r.token), r.expected)
            << r.host << " " << r.origin << " " << r.token;
    // No token made: network access refuses everyone.
    EXPECT_EQ(remote_access::check({40440, true, {}}, "192.168.1.5:40440", "", ""), verdict::bad_token);
}

namespace
{
// A server on a free loopback port whose commands are recorded on the message thread.
struct remote_server : testing::Test
{
    std::vector<juce::StringArray> ran;
    // Starts true and is ANDed on each command, so a single call off the message thread makes it
    // false for good.
    std::atomic<bool> ranOnMessageThread{true};
    int answerStatus = 0;
    // Port 0 lets the server pick a free port, read back through port(); network access is off.
    // The handler answers with answerStatus, which a test changes to see how the panel's answer
    // becomes an HTTP status.
    remote_page_server server{{0, false, {}},
                              [this](const juce::StringArray& args)
                              {
                                  ranOnMessageThread =
                                      ranOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
                                  ran.push_back(args);
                                  return command_channel::answer{answerStatus, "done"};
                              },
                              "<!DOCTYPE html><p>the page</p>"};
    void SetUp() override
    {
        std::string error;
        // Every test needs a listening server; the error text explains a failed start.
        ASSERT_TRUE(server.start(error)) << error;
    }
    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", server.port());
        // A 10-second read timeout keeps a stuck request from hanging the test.
        c.set_read_timeout(10, 0);
        return c;
    }
    // A request made on another thread while this one serves the message thread.
    template <typename Request> auto off_the_message_thread(Request request)
    {
        // The test's thread pumps messages while it waits. The command handler runs on the message
        // thread, so waiting on the future without pumping would never see the answer.
        auto result = std::async(std::launch::async, request);
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            serve_messages(10);
        return result.get();
    }
};
} // namespace

TEST_F(remote_server, serves_the_page_its_state_and_each_change)
{
    // The state and lists texts are served exactly as published, as the bodies below show.
    server.publish(R"({"volume1": 6})", R"({"pads": ["ding"]})");
    auto c = client();
    auto page = c.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<!DOCTYPE html><p>the page</p>");
    // The page forbids being framed by any site.
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
              std::string::npos);
    EXPECT_EQ(c.Get("/api/state")->body, R"({"volume1": 6})");
    EXPECT_EQ(c.Get("/api/lists")->body, R"({"pads": ["ding"]})");
    // Nothing else is served: no files, no other methods.
    for (const char* path :
         {"/index.html", "/../../etc/passwd", "/api", "/%2e%2e/setting/set.ini", "/events/x"})
        EXPECT_EQ(c.Get(path)->status, 404) << path;
    EXPECT_NE(c.Delete("/api/state")->status, 200);

    // The stream: the lists and the state at once, then each change, and nothing twice.
    std::string received;
    std::mutex receivedLock;
    auto stream = std::async(std::launch::async,
                             [&]
                             {
                                 auto s = client();
                                 // The callback returns false once the changed volume arrives,
                                 // which ends the Get and lets the future finish.
                                 return s.Get("/events",
                                              [&](const char* data, size_t size)
                                              {
                                                  std::lock_guard<std::mutex> g(receivedLock);
                                                  received.append(data, size);
                                                  return received.find("\"volume1\": 0") == std::string::npos;
                                              });
                             });
    const auto has = [&](const char* text)
    {
        // Polls up to 500 times, 10 ms apart, about 5 seconds, under the same lock the stream
        // thread writes with.
        for (int i = 0; i < 500; ++i)
        {
            {
                std::lock_guard<std::mutex> g(receivedLock);
                if (received.find(text) != std::string::npos) return true;
            }
            juce::Thread::sleep(10);
        }
        return false;
    };
    ASSERT_TRUE(has("event: state\ndata: {\"volume1\": 6}\n\n"));
    EXPECT_NE(received.find("event: lists\ndata: {\"pads\": [\"ding\"]}\n\n"), std::string::npos);
    EXPECT_EQ(server.open_streams(), 1);
    server.publish(R"({"volume1": 6})", R"({"pads": ["ding"]})"); // unchanged: nothing sent
    server.publish(R"({"volume1": 0})", R"({"pads": ["ding"]})");
    stream.wait();
    // Searching from offset 20 skips the lists event at the start of the stream, so only a second
    // lists event would be found; only the state changed.
    EXPECT_EQ(received.find("event: lists", 20), std::string::npos);
    // The last event is the changed state, sent once.
    EXPECT_EQ(received.substr(received.rfind("event:")), "event: state\ndata: {\"volume1\": 0}\n\n");
    for (int i = 0; i < 600 && server.open_streams() > 0; ++i) // a gone page: found at the next heartbeat
        juce::Thread::sleep(10);
    EXPECT_EQ(server.open_streams(), 0);
}

TEST_F(remote_server, runs_the_page_s_commands_on_the_message_thread_and_nothing_else)
{
    // Returns the HTTP status, or -1 when no answer came. body and headers are taken by reference,
    // which holds because off_the_message_thread waits for the request.
    const auto post = [this](const std::string& body, httplib::Headers headers = {})
    {
        return off_the_message_thread(
            [&]
            {
                auto c = client();
                auto r = c.Post("/api/command", headers, body, "text/plain");
                return r ? r->status : -1;
            });
    };
    EXPECT_EQ(post(R"(["--mute", "1", "toggle"])"), 200);
    EXPECT_EQ(post(R"(["--play", "[SFX] my \"sound\" {1} \\"])"), 200); // brackets in a name are text
    EXPECT_EQ(post(R"(["--play", "a\" [x"])"), 200);
    EXPECT_EQ(post(R"(["--profile", "apply", "next"])"), 200);
    EXPECT_EQ(post(R"(["--set", "volume3=4", "volume1=0"])"), 200); // a control surface's fader
    ASSERT_EQ(ran.size(), 5u);
    // Each JSON string arrives as one argument, in order, with its quotes, braces and backslashes
    // decoded.
    EXPECT_EQ(ran[0], juce::StringArray("--mute", "1", "toggle"));
    EXPECT_EQ(ran[1], juce::StringArray("--play", "[SFX] my \"sound\" {1} \\"));
    EXPECT_EQ(ran[2], juce::StringArray("--play", "a\" [x"));
    EXPECT_EQ(ran[3], juce::StringArray("--profile", "apply", "next"));
    EXPECT_EQ(ran[4], juce::StringArray("--set", "volume3=4", "volume1=0"));
    EXPECT_TRUE(ranOnMessageThread);
    answerStatus = exit_status::no_device;
    // The command passed the checks and ran; exit_status::no_device from the handler comes back as
    // 409.
    EXPECT_EQ(post(R"(["--mode", "3"])"), 409); // the panel's refusal
    ran.clear();

    // Only what the page's buttons do, as a flat array of texts.
    const std::string refused[] = {"--mute 1 toggle",
                                   R"(["--status"])",
                                   R"(["--status", "--watch"])",
                                   R"(["--set", "mode=1"])", // levels only
                                   R"(["--set", "volume1=0", "lightMode=2"])",
                                   R"(["--profile", "save", "x"])",
                                   R"(["--profile", "delete", "x"])",
                                   R"(["--show"])",
                                   R"([["--mode", "1"]])",
                                   R"({"args": ["--mode", "1"]})",
                                   R"([1])",
                                   "[]",
                                   R"(["--mode", "9"])",
                                   R"(["--mode"])",
                                   std::string(2000, '[') + std::string(2000, ']'),
                                   "",
                                   "\xff\xfe",
                                   R"(["--mode", "1", "2", "3", "4", "5", "6", "7", "8"])"};
    // Each is refused with 400 before the handler runs: not a flat JSON array of strings, empty,
    // not UTF-8, deeply nested, nine strings, an unknown option or value, a --set of anything but
    // levels, or a profile action other than apply.
    for (const auto& body : refused)
        EXPECT_EQ(post(body), 400) << body.substr(0, 40);
    // A body over 5000 bytes is refused as too large, 413, not 400.
    EXPECT_EQ(post("[\"--play\", \"" + std::string(5000, 'x') + "\"]"), 413);
    // Another site, another name for this machine: refused before anything runs.
    EXPECT_EQ(post(R"(["--mode", "1"])", {{"Origin", "http://evil.example"}}), 403);
    EXPECT_EQ(post(R"(["--mode", "1"])", {{"Host", "evil.example:" + std::to_string(server.port())}}), 403);
    // None of the refused requests reached the handler, since ran was cleared after the 409.
    EXPECT_TRUE(ran.empty());
}

TEST_F(remote_server, open_pages_are_capped_and_a_stop_ends_them_all)
{
    std::atomic<int> ended{0};
    std::vector<std::thread> pages;
    // Each page opens /events and never ends it from its side; only the server closing the stream
    // returns its Get.
    for (int i = 0; i < remote_page_server::max_streams; ++i)
        pages.emplace_back(
            [&]
            {
                auto c = client();
                c.Get("/events", [](const char*, size_t) { return true; });
                ++ended;
            });
    // Waits up to 5 seconds for every stream to be counted.
    for (int i = 0; i < 500 && server.open_streams() < remote_page_server::max_streams; ++i)
        juce::Thread::sleep(10);
    ASSERT_EQ(server.open_streams(), remote_page_server::max_streams);
    auto c = client();
    // One stream past max_streams is refused with 503.
    EXPECT_EQ(c.Get("/events")->status, 503);
    EXPECT_EQ(c.Get("/api/state")->status, 200); // requests still have workers

    // A request waiting for the message thread, which is busy here, ends with the server too.
    auto waiting = std::async(std::launch::async,
                              [&]
                              {
                                  auto w = client();
                                  auto r = w.Post("/api/command", R"(["--mode", "1"])", "text/plain");
                                  return r ? r->status : -1;
                              });
    // Gives the command time to reach the server and wait. The test thread pumps no messages here,
    // so the handler cannot run.
    juce::Thread::sleep(200);
    const auto before = juce::Time::getMillisecondCounter();
    server.stop();
    // stop does not wait for the message thread: it returns within 5 seconds, and the waiting
    // request ends without success.
    EXPECT_LT(juce::Time::getMillisecondCounter() - before, 5000u);
    EXPECT_NE(waiting.get(), 200);
    for (auto& t : pages)
        t.join();
    // The stop also ended every open stream, so each page thread's Get returned.
    EXPECT_EQ(ended, remote_page_server::max_streams);
    serve_messages(50); // the command posted before the stop runs and finds nobody waiting
}

// The tray's submenu: on and off, network access with its token, the address to copy, and a
// port in use told to the user. The choices are kept in set.ini.
TEST(remote_page_switch, from_the_tray_menu)
{
    // Starts with no set.ini, so the defaults of a fresh install are checked.
    platform::settings_file().getParentDirectory().createDirectory();
    platform::settings_file().deleteFile();
    // A port from 20000 to 39999, stored as remotePort; the requests below show the page listening
    // on it.
    const int port = 20000 + (int)(juce::Random::getSystemRandom().nextInt(20000));
    platform::write_sset("remotePort", juce::String(port));
    panel_engines engines(devbridge_api{});
    remote_page page(engines.control);
    mytrayicon::set_remote_page(&page);
    // Returns whether the menu item with this id is enabled and ticked, or (false, false) when the
    // menu lacks it. As used here, 5 switches the page, 6 switches network access and 7 copies the
    // address.
    const auto item = [](int id)
    {
        const auto menu = mytrayicon::tray_menu();
        for (juce::PopupMenu::MenuItemIterator i(menu, true); i.next();)
            if (i.getItem().itemID == id) return std::make_pair(i.getItem().isEnabled, i.getItem().isTicked);
        return std::make_pair(false, false);
    };
    // Status of a GET to the page's port, or -1 when nothing accepts the connection.
    const auto get = [port](const std::string& path)
    {
        httplib::Client c("127.0.0.1", port);
        auto r = c.Get(path.c_str());
        return r ? r->status : -1;
    };
    EXPECT_FALSE(page.on()); // off after a fresh install
    EXPECT_EQ(item(5), std::make_pair(true, false));
    // The copy-address item is missing or disabled while the page is off.
    EXPECT_FALSE(item(7).first);
    EXPECT_EQ(get("/api/state"), -1);

    alert_watch alert;
    mytrayicon::menu_chosen(5);
    EXPECT_TRUE(page.on());
    // The switch is saved at once: remotePage reads 1 with 0 as the default.
    EXPECT_EQ(platform::read_sset("remotePage", 0), 1);
    EXPECT_EQ(item(5), std::make_pair(true, true));
    EXPECT_EQ(get("/api/state"), 200);
    mytrayicon::menu_chosen(7);
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "http://127.0.0.1:" + juce::String(port) + "/");

    // Network access: the token, made once and kept, is in the address and needed.
    mytrayicon::menu_chosen(6);
    // The token is read back from set.ini after the first switch to network access.
    const auto token = platform::read_sset_text("remoteToken");
    EXPECT_EQ(token.length(), 32);
    EXPECT_TRUE(token.containsOnly("0123456789abcdef"));
    EXPECT_TRUE(page.address().endsWith(":" + juce::String(port) + "/?token=" + token));
    // Without the token in the query, even a loopback request is refused.
    EXPECT_EQ(get("/api/state"), 403);
    EXPECT_EQ(get("/api/state?token=" + token.toStdString()), 200);
    // A token that did not stay in set.ini (a full disk): the address still has the server's.
    platform::write_sset("remoteToken", "");
    EXPECT_TRUE(page.address().endsWith("?token=" + token)) << page.address();
    platform::write_sset("remoteToken", token);
    // A second choice turns network access off again. The token stays in set.ini unchanged, and
    // requests need no token.
    mytrayicon::menu_chosen(6);
    EXPECT_EQ(platform::read_sset_text("remoteToken"), token);
    EXPECT_EQ(get("/api/state"), 200);

    mytrayicon::menu_chosen(5);
    EXPECT_FALSE(page.on());
    // The default of 1 shows that 0 was written, not just absent.
    EXPECT_EQ(platform::read_sset("remotePage", 1), 0);
    // The server may take a moment to close, so this polls for up to a second.
    for (int i = 0; i < 100 && get("/api/state") != -1; ++i)
        juce::Thread::sleep(10);
    EXPECT_EQ(get("/api/state"), -1);

    // A port another program has: the user is told, and it stays off.
    juce::StreamingSocket other;
    ASSERT_TRUE(other.createListener(port, "127.0.0.1"));
    alert.answer();
    mytrayicon::menu_chosen(5);
    // The alert may come through the message loop, so messages are served for up to 2 seconds
    // until it is seen.
    for (int i = 0; i < 200 && alert.seen.isEmpty(); ++i)
        serve_messages(10);
    EXPECT_FALSE(page.on());
    // The alert text names the port in use.
    EXPECT_TRUE(alert.seen.contains(juce::String(port))) << alert.seen;
    // Unregisters the page before it is destroyed at the end of the scope.
    mytrayicon::set_remote_page(nullptr);
    platform::settings_file().deleteFile();
}
