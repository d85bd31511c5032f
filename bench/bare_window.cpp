// A bare JUCE window, started as the panel is: the floor the panel's idle cost and start-up time
// are measured against.
#include <juce_gui_basics/juce_gui_basics.h>

class bare_window_app : public juce::JUCEApplication
{
  public:
    const juce::String getApplicationName() override { return "bare window"; }
    const juce::String getApplicationVersion() override { return "1"; }
    void initialise(const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow>("bare window", juce::Colours::grey,
                                                        juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar(false);
        window->centreWithSize(1008, 600);
        window->setVisible(true);
    }
    void shutdown() override { window.reset(); }

  private:
    std::unique_ptr<juce::DocumentWindow> window;
};

START_JUCE_APPLICATION(bare_window_app)
