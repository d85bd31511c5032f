// The Linux device library with a devbridge.dll beside it, against a stand-in for Wine that
// speaks the bridge's frames (tests/fake_wine.py): calls are answered, a bridge that hangs or
// dies costs at most the time-out and comes back with the device lost and found, and a machine
// without Wine gets one notice and calls that return at once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <mutex>
#include <vector>

namespace
{
std::mutex lock;
std::condition_variable changed;
std::vector<int> events, notices;

void on_event(int code)
{
    std::lock_guard<std::mutex> g(lock);
    events.push_back((signed char)code);
    changed.notify_all();
}

std::string lastDetail;
void on_notice(int code, const char* detail)
{
    std::lock_guard<std::mutex> g(lock);
    notices.push_back(code);
    lastDetail = detail;
    changed.notify_all();
}

// Waits until COUNT events CODE have come.
bool seen(int code, int count, int seconds = 10)
{
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, std::chrono::seconds(seconds),
                            [&] { return std::count(events.begin(), events.end(), code) >= count; });
}

struct bridged_library : testing::Test
{
    juce::TemporaryFile root;
    juce::File folder, bin, log;
    juce::String oldPath = juce::SystemStats::getEnvironmentVariable("PATH", {});
    void* handle = nullptr;
    int (*init)(void (*)(int)) = nullptr;
    int (*send)(unsigned char*) = nullptr;
    int (*get)(unsigned char*) = nullptr;
    int (*info)(unsigned char*) = nullptr;
    int (*describe)(char*, int) = nullptr;
    int (*setNotice)(void (*)(int, const char*)) = nullptr;

    void SetUp() override
    {
        events.clear();
        notices.clear();
        folder = root.getFile().getChildFile("prog");
        bin = root.getFile().getChildFile("bin");
        log = root.getFile().getChildFile("wine.log");
        ASSERT_TRUE(folder.createDirectory() && bin.createDirectory());
        ASSERT_TRUE(juce::File(RX40_DIST_DIR)
                        .getChildFile("devbridge.so")
                        .copyFileTo(folder.getChildFile("devbridge.so")));
        // A 64-bit PE header is all the library reads of the DLL; the bridge program need only be there.
        std::vector<uint8_t> pe(0x90);
        pe[0] = 'M', pe[1] = 'Z', pe[60] = 0x80, pe[0x80] = 'P', pe[0x81] = 'E', pe[0x84] = 0x64,
        pe[0x85] = 0x86;
        folder.getChildFile("devbridge.dll").replaceWithData(pe.data(), pe.size());
        folder.getChildFile("rx40-bridge.exe").replaceWithText("stand-in");
        setenv("FAKE_WINE_LOG", log.getFullPathName().toRawUTF8(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", oldPath.toRawUTF8(), 1);
        unsetenv("FAKE_WINE_BROKEN");
    }

    void open(bool withWine)
    {
        // Only the stand-in is "wine": first on PATH, or (without Wine) all there is.
        if (withWine)
        {
            ASSERT_TRUE(juce::File(RX40_TESTS_SOURCE_DIR "/support/fake_wine.py")
                            .createSymbolicLink(bin.getChildFile("wine"), true));
            setenv("PATH", (bin.getFullPathName() + ":/usr/bin:/bin").toRawUTF8(), 1);
        }
        else
            setenv("PATH", bin.getFullPathName().toRawUTF8(), 1);
        handle =
            dlopen(folder.getChildFile("devbridge.so").getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        init = reinterpret_cast<decltype(init)>(dlsym(handle, "initHIDCtrl"));
        send = reinterpret_cast<decltype(send)>(dlsym(handle, "SendUIPara"));
        get = reinterpret_cast<decltype(get)>(dlsym(handle, "getUIPara"));
        info = reinterpret_cast<decltype(info)>(dlsym(handle, "getDeviceInfo"));
        describe = reinterpret_cast<decltype(describe)>(dlsym(handle, "devbridgeDescribe"));
        setNotice = reinterpret_cast<decltype(setNotice)>(dlsym(handle, "devbridgeSetNotice"));
        ASSERT_TRUE(init && send && get && info && describe && setNotice);
        setNotice(on_notice);
        init(on_event);
    }
    int bridges_started() const
    {
        juce::StringArray lines;
        log.readLines(lines);
        lines.removeEmptyStrings();
        return lines.size();
    }
};

// The time a call took, in milliseconds.
template <typename F> double timed(F f)
{
    const auto t = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}
} // namespace

TEST_F(bridged_library, answers_and_comes_back_from_a_bridge_that_hangs_or_dies)
{
    open(true);
    ASSERT_TRUE(seen(3, 1)) << "the device never came through the bridge";
    char text[300] = {};
    describe(text, sizeof(text));
    EXPECT_EQ(juce::String(text), "bridged: " + folder.getChildFile("devbridge.dll").getFullPathName() +
                                      " (64-bit, through Wine)");
    unsigned char buffer[250] = {};
    EXPECT_EQ(info(buffer), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer) + 50), "KQ3");
    unsigned char record[27] = {1, 8, 8, 6};
    EXPECT_EQ(send(record), 0);
    unsigned char back[27] = {};
    EXPECT_EQ(get(back), 0);
    EXPECT_EQ(std::vector<unsigned char>(back, back + 27), std::vector<unsigned char>(record, record + 27));

    // A library that never answers: the call gives up, the device is lost, the next bridge finds it.
    record[0] = 5;
    int result = 0;
    const double waited = timed([&] { result = send(record); });
    EXPECT_EQ(result, -1);
    EXPECT_LT(waited, 5000.0); // the time-out, not the library's hang
    ASSERT_TRUE(seen(1, 1)) << "the device was not seen lost";
    ASSERT_TRUE(seen(3, 2)) << "the device did not come back";
    EXPECT_EQ(bridges_started(), 2);

    // A bridge that ends under a call: the caller hears at once, and the device comes back again.
    record[0] = 4;
    EXPECT_EQ(send(record), -1);
    ASSERT_TRUE(seen(1, 2));
    ASSERT_TRUE(seen(3, 3));
    record[0] = 2;
    EXPECT_EQ(send(record), 0);
    std::lock_guard<std::mutex> g(lock);
    EXPECT_TRUE(notices.empty());
}

TEST_F(bridged_library, without_wine_one_notice_and_calls_that_return_at_once)
{
    open(false);
    {
        std::unique_lock<std::mutex> g(lock);
        ASSERT_TRUE(changed.wait_for(g, std::chrono::seconds(10), [] { return !notices.empty(); }));
        EXPECT_EQ(notices, std::vector<int>{1});
    }
    unsigned char record[27] = {};
    int result = 0;
    EXPECT_LT(timed([&] { result = send(record); }), 100.0);
    EXPECT_EQ(result, -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500)); // the next tries: told once only
    std::lock_guard<std::mutex> g(lock);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(events.empty());
}

TEST_F(bridged_library, a_prefix_wine_cannot_use_is_told_with_wine_s_own_words)
{
    setenv("FAKE_WINE_BROKEN", "1", 1);
    open(true);
    std::unique_lock<std::mutex> g(lock);
    ASSERT_TRUE(changed.wait_for(g, std::chrono::seconds(10), [] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<int>{4});
    EXPECT_NE(lastDetail.find("is not owned by you"), std::string::npos) << lastDetail;
    EXPECT_TRUE(events.empty());
}
