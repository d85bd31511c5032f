#pragma once
#include <atomic>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// One save of the take (the MP3 export or the FLAC copy) on a worker thread behind a progress
// window with a percentage and Cancel: the panel keeps painting and the hotkeys keep playing
// meanwhile. The work hears of the share done and stops when it is told to.
class save_job : public juce::ThreadWithProgressWindow
{
  public:
    enum outcome
    {
        saved,
        failed,
        cancelled
    };
    // PROGRESS(share) answers false once the job is to stop.
    using work_fn = std::function<bool(const std::function<bool(double)>& progress)>;
    // DONE runs on the message thread with the outcome; the job may be deleted from it.
    save_job(const juce::String& target, work_fn work, std::function<void(outcome)> done);
    ~save_job() override;

  private:
    void run() override;
    void threadComplete(bool userPressedCancel) override;

    work_fn work;
    std::function<void(outcome)> done;
    std::atomic<bool> succeeded{false};
};
