/*
 * Tests the recorder page on a machine without an audio input device: its buttons start disabled,
 * recording fails with an alert, and saves without a take fail and leave existing files alone.
 * Then it tests save_job, which runs a save's work on its own thread. Meanwhile a modal progress
 * window with a Cancel button shows, and the outcome comes back through a callback on the message
 * thread.
 */
#include "recorder/rec_panel.h"
#include "recorder/shared_audio_device.h"
#include "tests/support/alert_watch.h"
#include "tests/support/fake_devbridge.h"
#include <gtest/gtest.h>

namespace
{
// A save runs on a worker: its outcome comes on the message thread.
void save_and_wait(recPanel& page, const juce::String& path)
{
    // save_to returns at once; messages are pumped in 10 ms steps for up to 5 s until saving()
    // turns false.
    page.save_to(path);
    for (int i = 0; i < 500 && page.saving(); ++i)
        pump_messages(10);
    // A further 100 ms lets the outcome box appear and be answered.
    pump_messages(100); // the outcome box, answered
}
} // namespace

TEST(recorder_page, without_an_audio_device_and_without_a_take)
{
    auto owner = std::make_unique<recPanel>();
    auto& page = *owner;
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    shared_audio_device().getAudioDeviceSetup(setup);
    // With an input device, recording would not fail and these paths would not be reached.
    if (setup.inputDeviceName.isNotEmpty()) GTEST_SKIP() << "this machine has an audio device";
    EXPECT_FALSE(page.play_button().isEnabled());
    EXPECT_FALSE(page.pause_button().isEnabled());
    EXPECT_FALSE(page.save_button().isEnabled());

    alert_watch box;
    // The watcher is armed before the click that raises the box; wait() then gives the box's text.
    box.answer();
    page.record_button().triggerClick();
    EXPECT_EQ(box.wait(), juce::String(juce::CharPointer_UTF8("提示. 录音模块打开声音设备失败!")));
    // After the failure the page is not recording, the record button is off again and the live
    // view still shows.
    EXPECT_FALSE(page.recording());
    EXPECT_FALSE(page.record_button().getToggleState());
    EXPECT_TRUE(page.live_view().isVisible());

    // Saving without a take: the FLAC copy and the MP3 export both fail and leave nothing; a
    // file already at the chosen path stays as it was.
    juce::TemporaryFile flac(".flac"), mp3(".mp3"), existing(".flac");
    box.answer();
    save_and_wait(page, flac.getFile().getFullPathName());
    EXPECT_EQ(box.wait(), juce::String(juce::CharPointer_UTF8("消息. 保存失败!")));
    // For both a .flac and a .mp3 path holding a file already, the failed save must leave its
    // content unchanged.
    for (const auto& path : {existing.getFile(), existing.getFile().withFileExtension("mp3")})
    {
        path.replaceWithText("the user's own file");
        box.answer();
        save_and_wait(page, path.getFullPathName());
        EXPECT_EQ(path.loadFileAsString(), "the user's own file") << path.getFileName();
        path.deleteFile();
    }
    box.answer();
    // The path is given without its extension, and the save adds ".mp3", so the export aims at the
    // temporary file's own path, which must still not exist afterwards.
    save_and_wait(page, mp3.getFile().getFullPathName().dropLastCharacters(4)); // ".mp3" is added
    // Only the start of the text is compared; box.seen is printed on failure.
    EXPECT_TRUE(box.wait().startsWith(juce::CharPointer_UTF8("错误. 保存mp3文件失败"))) << box.seen;
    EXPECT_FALSE(mp3.getFile().exists());
}

// The save's worker: the progress window shows while the message thread goes on; Cancel stops
// the work and says so; a finished job says it saved.
TEST(save_job, runs_beside_the_message_thread_and_cancels)
{
    // Atomics, because the worker thread writes them while the message thread reads them.
    std::atomic<int> steps{0};
    std::atomic<bool> stopped{false};
    std::vector<save_job::outcome> outcomes;
    // Reports a fraction from 0 to 0.99 every 5 ms and stops only when progress returns false. It
    // then returns true, so a cancelled outcome shows that Cancel decides over the work's return
    // value.
    auto endless = [&](const std::function<bool(double)>& progress)
    {
        for (int i = 0;; ++i)
        {
            ++steps;
            if (!progress((i % 100) / 100.0))
            {
                stopped = true;
                return true;
            }
            juce::Thread::sleep(5);
        }
    };
    std::unique_ptr<save_job> job;
    job = std::make_unique<save_job>("/home/u/take.mp3", endless,
                                     [&](save_job::outcome o)
                                     {
                                         outcomes.push_back(o);
                                         // The job is destroyed from inside its own outcome
                                         // callback.
                                         job.reset(); // as the page does
                                     });
    job->launchThread();
    int ticks = 0; // the message thread's own work goes on meanwhile
    // All 20 posted calls must run within the 300 ms of pumping, which shows the message thread is
    // not blocked; more than 5 steps show the worker went on meanwhile.
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::callAsync([&] { ++ticks; });
    pump_messages(300);
    EXPECT_EQ(ticks, 20);
    EXPECT_GT(steps.load(), 5);
    auto* window = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isShowing());
    EXPECT_TRUE(window->getDescription().contains("/home/u/take.mp3")) << window->getDescription();
    juce::Button* cancel = nullptr;
    // The last Button child is taken and then checked by its text.
    for (auto* child : window->getChildren())
        if (auto* b = dynamic_cast<juce::Button*>(child)) cancel = b;
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->getButtonText(), juce::String(juce::CharPointer_UTF8("取消")));
    cancel->triggerClick();
    for (int i = 0; i < 100 && outcomes.empty(); ++i)
        pump_messages(10);
    EXPECT_TRUE(stopped);
    // Null, because the outcome callback reset it.
    EXPECT_EQ(job, nullptr);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], save_job::cancelled);

    // Without a cancel, progress(1.0) returns true, so the outcome follows the work's result:
    // saved when it succeeds, failed when it does not, and no modal window is left either way.
    for (const bool succeeds : {true, false})
    {
        outcomes.clear();
        job = std::make_unique<save_job>(
            "x",
            [succeeds](const std::function<bool(double)>& progress) { return progress(1.0) && succeeds; },
            [&](save_job::outcome o)
            {
                outcomes.push_back(o);
                job.reset();
            });
        job->launchThread();
        for (int i = 0; i < 100 && outcomes.empty(); ++i)
            pump_messages(10);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], succeeds ? save_job::saved : save_job::failed);
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}
