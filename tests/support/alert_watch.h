#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// Answers the next modal alert (not a progress window) as soon as it is up, keeping its "title. message".
// Looks every 50 ms, so a slow step before the alert does not outrun it.
struct alert_watch : private juce::Timer
{
    juce::String seen;
    ~alert_watch() override { stopTimer(); }
    void answer(int result = 0)
    {
        seen = {};
        answerWith = result;
        startTimer(50);
    }
    // Runs the message loop until the alert came, or the time is up; what came.
    const juce::String& wait(int milliseconds = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
        while (seen.isEmpty() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return seen;
    }

  private:
    void timerCallback() override
    {
        auto* w = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
        if (w != nullptr && !has_progress_bar(*w))
        {
            stopTimer();
            seen = w->getDescription();
            w->exitModalState(answerWith);
        }
    }
    // A progress window is no alert to answer: closing it would cancel its work.
    static bool has_progress_bar(const juce::Component& c)
    {
        for (auto* child : c.getChildren())
            if (dynamic_cast<juce::ProgressBar*>(child) != nullptr || has_progress_bar(*child)) return true;
        return false;
    }
    int answerWith = 0;
};
