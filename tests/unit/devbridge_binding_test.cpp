/*
 * Exercises the device bridge library and the virtual device behind it. devbridge_api::bind
 * resolves nine entry points from a shared library, and count_bound tells how many came back
 * non-null. The second test binds the built bridge and registers on_event as its event callback.
 * It then drives the simulated device from outside through the rx40-devsim program, run by devsim,
 * which finds the bridge through the socket named in the environment. Events collect in the shared
 * events vector under eventsLock, and wait_for_events polls it, so the test clears it before each
 * sequence it checks.
 */
#include "device/devbridge_api.h"
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace
{
// Build folder holding devbridge.so and the rx40-devsim program, fixed at compile time through
// RX40_DIST_DIR.
const juce::File dist(RX40_DIST_DIR);

// Casts each of the nine entry points to a plain pointer and counts the non-null ones: 0 when
// nothing was bound, 9 when everything was.
int count_bound(const devbridge_api& a)
{
    const void* p[] = {(void*)a.initHIDCtrl,      (void*)a.SendUIPara,           (void*)a.getUIPara,
                       (void*)a.getDeviceInfo,    (void*)a.getConDeviceInfo,     (void*)a.getUpdateInfo,
                       (void*)a.SendUIParaP12MIC, (void*)a.SendUIParaP12Setting, (void*)a.SetEnv};
    int n = 0;
    for (auto* x : p)
        n += x != nullptr;
    return n;
}

// on_event appends while wait_for_events and the test body read and clear, so every touch of
// events holds this lock.
std::mutex eventsLock;
std::vector<int> events;
void on_event(int code)
{
    std::lock_guard<std::mutex> l(eventsLock);
    events.push_back(code);
}

// Checks every 20 ms, so the default 3000 ms gives at most 150 checks; it counts every event kept
// since the last clear, not only new ones.
bool wait_for_events(size_t count, int timeoutMs = 3000)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        {
            std::lock_guard<std::mutex> l(eventsLock);
            if (events.size() >= count) return true;
        }
        // Sleeps outside the lock so that on_event is not held back meanwhile.
        juce::Thread::sleep(20);
    }
    return false;
}

struct cli_result
{
    int status;
    juce::String output;
};

// The output holds stdout and stderr together; a program that cannot be started yields status -1
// and empty output.
cli_result devsim(const juce::StringArray& args)
{
    juce::ChildProcess p;
    juce::StringArray command{dist.getChildFile("rx40-devsim").getFullPathName()};
    command.addArray(args);
    if (!p.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)) return {-1, {}};
    auto out = p.readAllProcessOutput();
    // The output has already been read in full; this gives the program up to 5 seconds to exit
    // before its code is taken.
    p.waitForProcessToFinish(5000);
    return {(int)p.getExitCode(), out};
}
} // namespace

TEST(devbridge_binding, missing_library_and_missing_entry_points)
{
    // A library that cannot be opened leaves every entry point null.
    EXPECT_EQ(count_bound(devbridge_api::bind(juce::File("/nonexistent/devbridge.so"))), 0);

    auto partial = devbridge_api::bind(juce::File(RX40_TESTLIBS_DIR).getChildFile("devbridge_partial.so"));
    EXPECT_EQ(count_bound(partial), 2);
    EXPECT_NE(partial.getUIPara, nullptr);
    EXPECT_NE(partial.SetEnv, nullptr);
    EXPECT_EQ(partial.initHIDCtrl, nullptr);
    EXPECT_EQ(partial.SendUIPara, nullptr);
    // The user is told which ones: another library under the device library's name.
    EXPECT_TRUE(partial.load_problem.endsWith(
        "initHIDCtrl, SendUIPara, getDeviceInfo, getConDeviceInfo, getUpdateInfo, "
        "SendUIParaP12MIC, SendUIParaP12Setting"))
        << partial.load_problem;
}

// The virtual device, driven as the panel and rx40-devsim drive it.
TEST(virtual_device, connects_reports_and_obeys_the_control_program)
{
    auto folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("devsim", "");
    folder.createDirectory();
    const auto logFile = folder.getChildFile("calls.log");
    // These are set in the test's own environment before bind, so the bridge loaded next and each
    // devsim child started later share the same socket, call log and model.
    setenv("RX40_DEVSIM_SOCKET", folder.getChildFile("s.sock").getFullPathName().toRawUTF8(), 1);
    setenv("RX40_DEVSIM_LOG", logFile.getFullPathName().toRawUTF8(), 1);
    setenv("RX40_DEVSIM_MODEL", "LN7", 1);

    auto api = devbridge_api::bind(dist.getChildFile("devbridge.so"));
    ASSERT_EQ(count_bound(api), 9);
    api.initHIDCtrl(on_event);
    ASSERT_TRUE(wait_for_events(6));
    {
        std::lock_guard<std::mutex> l(eventsLock);
        EXPECT_EQ(std::vector<int>(events.begin(), events.begin() + 6),
                  (std::vector<int>{7, 2, 3, 15, 16, 4}));
        events.clear();
    }
    // The model text sits at offset 50 of the 250-byte information block.
    unsigned char info[250] = {};
    api.getDeviceInfo(info);
    EXPECT_STREQ((const char*)info + 50, "LN7");
    api.getConDeviceInfo(info);
    EXPECT_STREQ((const char*)info + 50, "LN7-TX");

    unsigned char record[27];
    api.getUIPara(record);
    EXPECT_NE(record[26], 0); // link up

    // Device-side change, then the panel's own send: bytes 22-26 stay the device's.
    ASSERT_EQ(devsim({"set", "mode=2", "b22=161", "linkState=1"}).status, 0);
    // Events were cleared above, so a single event means the device-side change has been reported.
    ASSERT_TRUE(wait_for_events(1));
    api.getUIPara(record);
    EXPECT_EQ(record[0], 2);
    EXPECT_EQ(record[22], 161);
    unsigned char mine[27];
    std::fill(std::begin(mine), std::end(mine), 0xee);
    api.SendUIPara(mine);
    api.SetEnv(3, 0);
    auto shown = devsim({"record"});
    EXPECT_EQ(shown.status, 0);
    // 22 bytes of 0xee from the panel come first, then the five device bytes; b22 was set to 161,
    // which prints as a1.
    EXPECT_EQ(shown.output, juce::String::repeatedString("ee", 22) + "a1a5010101\n");

    auto log = devsim({"log", "--clear"});
    EXPECT_EQ(log.output, "SendUIPara " + juce::String::repeatedString("ee", 27) + "\nSetEnv 3 0\n");
    EXPECT_EQ(devsim({"log"}).output, "");
    EXPECT_EQ(logFile.loadFileAsString(), log.output); // the file keeps what the clear dropped

    EXPECT_EQ(devsim({"battery", "150"}).status, 0);
    EXPECT_EQ(devsim({"info", "--linked", "serial=X1"}).status, 0);
    api.getConDeviceInfo(info);
    // The linked device's serial sits at offset 200 of the same block.
    EXPECT_STREQ((const char*)info + 200, "X1");

    // Each bad command must exit with status 1 and print text containing its message; b27 is
    // refused because the record's bytes are numbered 0 to 26.
    struct
    {
        juce::StringArray args;
        const char* message;
    } bad[] = {
        {{"set", "nosuch=1"}, "unknown field"},    {{"set", "mode=256"}, "0-255"},
        {{"set", "b27=1"}, "unknown field"},       {{"event", "x"}, "usage: event"},
        {{"info", "colour=red"}, "unknown field"}, {{"frobnicate"}, "unknown command"},
    };
    for (auto& b : bad)
    {
        auto r = devsim(b.args);
        EXPECT_EQ(r.status, 1) << b.args.joinIntoString(" ");
        EXPECT_TRUE(r.output.contains(b.message)) << r.output;
    }

    {
        std::lock_guard<std::mutex> l(eventsLock);
        events.clear();
    }
    ASSERT_EQ(devsim({"disconnect"}).status, 0);
    ASSERT_EQ(devsim({"connect", "KQ3X"}).status, 0);
    // The disconnect followed by the connect must report these four codes, in this order.
    ASSERT_TRUE(wait_for_events(4));
    {
        std::lock_guard<std::mutex> l(eventsLock);
        EXPECT_EQ(std::vector<int>(events.begin(), events.begin() + 4), (std::vector<int>{1, 7, 2, 3}));
    }
    api.getDeviceInfo(info);
    EXPECT_STREQ((const char*)info + 50, "KQ3X");

    // No socket file of this name is created, so devsim cannot reach the panel and says so.
    setenv("RX40_DEVSIM_SOCKET", folder.getChildFile("none.sock").getFullPathName().toRawUTF8(), 1);
    auto unreachable = devsim({"record"});
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_TRUE(unreachable.output.contains("is rx40panel running?"));
    folder.deleteRecursively();
}
