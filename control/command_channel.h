#pragma once
#include "platform/single_instance.h"
#include <cstdint>
#include <juce_core/juce_core.h>
#include <string>

// How a later start and the running copy talk: the start sends its arguments, the running copy
// answers with an exit status and one text (standard output for status 0, else standard error).
// A request is a 4-byte little-endian length and that many bytes of UTF-8, each argument ended by
// a NUL; an answer is one status byte, a 4-byte length and the text.
namespace command_channel
{
constexpr int max_request = 4096;
constexpr int request_timeout_ms = 2000; // for the whole request: a silent client is dropped
constexpr int max_answer = 1 << 20;

struct answer
{
    int status = 0;
    juce::String text;
    // Sent again each time the watched text changes while the caller stays (with an empty
    // answer every 10 s, by which a caller knows the panel is still there).
    bool watch = false;
};

// The text a watching caller follows: its newest version, and a wait for the next.
class watch_source
{
  public:
    virtual ~watch_source() = default;
    virtual std::uint64_t version() const = 0;
    // Waits up to timeoutMs for a version after VERSION; sets both to the newest. False once the
    // source is closed (the program ends).
    virtual bool wait_newer(std::uint64_t& version, juce::String& text, int timeoutMs) = 0;
};
// Watchers at once: the channel serves only a few callers, and commands must still get through.
constexpr int max_watchers = 4;
constexpr int heartbeat_ms = 10000;

std::string encode_request(const juce::StringArray& args);
std::string encode_answer(const answer& a);

// Reads one request into ARGS; false with REFUSAL set when it must be refused (too large, not
// UTF-8, cut short or too slow).
bool read_request(platform::local_connection& connection, juce::StringArray& args, answer& refusal);
// Reads the running copy's answer; false when none came within timeoutMs.
bool read_answer(platform::local_connection& connection, answer& result, int timeoutMs);

// RUN(ARGS) on the message thread, this thread waiting; false when STOPPING says the caller or
// the program ends first (the message thread may be the one waiting for this thread then).
bool run_on_message_thread(const std::function<answer(const juce::StringArray& args)>& run,
                           const juce::StringArray& args, answer& reply,
                           const std::function<bool()>& stopping);

// The running copy's side of one connection: reads the request, runs RUN on the message thread
// and sends back what it returns; a watch then gets each new text of WATCHED (none: a watch ends
// after its first answer). Gives up when the running copy ends.
void serve(platform::local_connection& connection, std::function<answer(const juce::StringArray& args)> run,
           watch_source* watched = nullptr);
} // namespace command_channel
