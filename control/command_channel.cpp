/*
 * Frames and serves the exchange between a later start and the running copy. serve reads one
 * request under a deadline, then runs the command on the message thread while the connection's
 * thread waits. It then sends one answer or, for a watch, streams each new version of a watched
 * text with heartbeats. A counter shared by all connections caps how many may watch at once.
 */
#include "control/command_channel.h"
#include "platform/utf8_text.h"
#include <atomic>
#include <juce_events/juce_events.h>

namespace command_channel
{
namespace
{
// Writes N as four little-endian bytes, least significant first; e.g. 300 gives 0x2C, 0x01, 0, 0.
void put_length(std::string& out, size_t n)
{
    for (int i = 0; i < 4; ++i)
        out += (char)((n >> (8 * i)) & 0xff);
}

uint32_t get_length(const unsigned char* at)
{
    // The inverse of put_length: bytes 2C 01 00 00 give 300.
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

// Reads exactly SIZE bytes before the deadline (a millisecond counter).
bool read_exactly(platform::local_connection& connection, void* buffer, int size, juce::uint32 deadline)
{
    auto* at = static_cast<char*>(buffer);
    while (size > 0)
    {
        const auto now = juce::Time::getMillisecondCounter();
        // One deadline covers the whole read, so a client trickling bytes still runs out of time;
        // each read waits only for the time left.
        if (now >= deadline) return false;
        const int n = connection.read(at, size, (int)(deadline - now));
        // Zero or less means the connection closed or the wait ran out.
        if (n <= 0) return false;
        at += n;
        size -= n;
    }
    return true;
}
} // namespace

std::string encode_request(const juce::StringArray& args)
{
    std::string payload;
    for (const auto& a : args)
    {
        payload += a.toStdString();
        payload += '\0';
    }
    std::string out;
    put_length(out, payload.size());
    return out + payload;
}

std::string encode_answer(const answer& a)
{
    const auto text = a.text.toStdString();
    // The status is clamped to one byte: -1 is sent as 0, 300 as 255.
    std::string out(1, (char)juce::jlimit(0, 255, a.status));
    put_length(out, text.size());
    return out + text;
}

bool read_request(platform::local_connection& connection, juce::StringArray& args, answer& refusal)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)request_timeout_ms;
    // Preset so that every early false return carries a refusal; only the size and UTF-8 checks
    // overwrite its text.
    refusal = {2, "the request was cut short or came too slowly"};
    unsigned char header[4];
    if (!read_exactly(connection, header, 4, deadline)) return false;
    const auto size = get_length(header);
    if (size > (uint32_t)max_request)
    {
        refusal.text = "the request is larger than " + juce::String(max_request) + " bytes";
        return false;
    }
    // One extra zeroed byte guarantees strlen stops inside the block, even when size is zero.
    juce::HeapBlock<char> payload(size + 1, true);
    if (!read_exactly(connection, payload.get(), (int)size, deadline)) return false;
    // A non-empty payload must end with NUL so the last argument is complete; "a\0b" is refused
    // with the preset text.
    if (size > 0 && payload[size - 1] != 0) return false;
    args.clear();
    // Walks argument by argument: for "ab\0c\0" (size 5) it takes "ab" at 0 and "c" at 3, then
    // stops at 5. A lone "\0" gives one empty argument.
    for (uint32_t start = 0; start < size;)
    {
        // Each argument on its own: the framework's check stops at the first NUL.
        const auto length = std::strlen(payload.get() + start);
        // Validity is found by repairing and comparing: any byte the repair changes marks the
        // argument as not UTF-8.
        if (platform::repaired_utf8(payload.get() + start, length) !=
            std::string(payload.get() + start, length))
        {
            refusal.text = "the request is not valid UTF-8";
            return false;
        }
        args.add(juce::String::fromUTF8(payload.get() + start, (int)length));
        start += (uint32_t)length + 1;
    }
    return true;
}

bool read_answer(platform::local_connection& connection, answer& result, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax(0, timeoutMs);
    unsigned char header[5];
    if (!read_exactly(connection, header, 5, deadline)) return false;
    const auto size = get_length(header + 1);
    // An oversized length counts as no answer, and its text is not read.
    if (size > (uint32_t)max_answer) return false;
    juce::HeapBlock<char> text(size + 1, true);
    if (!read_exactly(connection, text.get(), (int)size, deadline)) return false;
    result.status = header[0];
    result.text = juce::String::fromUTF8(text.get(), (int)size);
    return true;
}

bool run_on_message_thread(const std::function<answer(const juce::StringArray& args)>& run,
                           const juce::StringArray& args, answer& reply,
                           const std::function<bool()>& stopping)
{
    struct pending
    {
        juce::WaitableEvent done;
        answer result;
    };
    // Shared ownership keeps the result and the event alive for the queued callback, even after
    // this thread has given up and returned.
    auto job = std::make_shared<pending>();
    juce::MessageManager::callAsync(
        [job, args, run]
        {
            job->result = run(args);
            job->done.signal();
        });
    // Waits in 50 ms slices so STOPPING is checked regularly, rather than blocking on a message
    // thread that may be waiting for this one.
    while (!job->done.wait(50))
        if (stopping()) return false;
    reply = job->result;
    return true;
}

namespace
{
bool run_on_message_thread(platform::local_connection& connection,
                           const std::function<answer(const juce::StringArray& args)>& run,
                           const juce::StringArray& args, answer& reply)
{
    return run_on_message_thread(run, args, reply, [&connection] { return connection.stopping(); });
}

// Watching connections on all threads; serve raises it before checking the limit and lowers it on
// every path.
std::atomic<int> watchers{0};

// Sends REPLY, then each newer text of WATCHED, until the caller goes or the program ends.
void keep_watching(platform::local_connection& connection, watch_source& watched, std::uint64_t version,
                   const answer& reply)
{
    auto bytes = encode_answer(reply);
    if (!connection.write(bytes.data(), (int)bytes.size())) return;
    // SENT is the last text delivered, so a new version with the same text is answered like a
    // heartbeat.
    juce::String sent = reply.text, text;
    while (!connection.stopping())
    {
        // A timeout returns true with no new text, which produces the empty heartbeat answer
        // below.
        if (!watched.wait_newer(version, text, heartbeat_ms)) return;
        // Nothing new within the heartbeat: an empty answer says the panel is still there.
        const bool changed = text.isNotEmpty() && text != sent;
        bytes = encode_answer(changed ? answer{0, text} : answer{});
        if (!connection.write(bytes.data(), (int)bytes.size())) return; // the caller has gone
        if (changed) sent = text;
    }
}
} // namespace

void serve(platform::local_connection& connection, std::function<answer(const juce::StringArray& args)> run,
           watch_source* watched)
{
    juce::StringArray args;
    answer reply;
    // Taken before the command runs: a change while it runs is sent after its answer.
    const std::uint64_t version = watched != nullptr ? watched->version() : 0;
    // A refused request skips the command and its refusal is sent below. A command abandoned
    // because the caller or the program is ending sends nothing.
    if (read_request(connection, args, reply) && !run_on_message_thread(connection, run, args, reply)) return;
    if (reply.watch && watched != nullptr)
    {
        // With four already watching, a fifth raises the count to five, gets status 1 and lowers
        // it again.
        if (++watchers > max_watchers)
            reply = {1, "too many watchers: at most " + juce::String(max_watchers) + " at once"};
        else
        {
            // keep_watching sends the command's own answer first, then the changes.
            keep_watching(connection, *watched, version, reply);
            --watchers;
            return;
        }
        --watchers;
    }
    // Also reached by a watch with no source: the answer goes once and the connection ends.
    const auto bytes = encode_answer(reply);
    connection.write(bytes.data(), (int)bytes.size());
}
} // namespace command_channel
