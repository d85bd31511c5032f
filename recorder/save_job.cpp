#include "recorder/save_job.h"
#include "platform/ui_language.h"

save_job::save_job(const juce::String& target, work_fn w, std::function<void(outcome)> d)
    : juce::ThreadWithProgressWindow(platform::tr("正在保存...", "Saving..."), true, true, 10000,
                                     platform::tr("取消", "Cancel")),
      work(std::move(w)), done(std::move(d))
{
    setStatusMessage(target);
}

save_job::~save_job()
{
    stopThread(10000); // before the members the work uses go
}

void save_job::run()
{
    succeeded = work(
        [this](double share)
        {
            setProgress(share);
            return !threadShouldExit();
        });
}

void save_job::threadComplete(bool userPressedCancel)
{
    auto result = userPressedCancel ? cancelled : succeeded ? saved : failed;
    auto callback = done; // the job may be gone once it has run
    callback(result);
}
