#pragma once
#include "skin/image_looks.h"
#include "skin/mode_btn_lookfeel.h"
#include <juce_gui_basics/juce_gui_basics.h>

// A slider's label: "%d%%" of VALUE out of FULL_SCALE, rounded down.
inline juce::String percent_label(int value, int fullScale)
{
    return juce::String(value * 100 / fullScale) + "%";
}

// A slider of whole steps 0-MAX with no text box, drawn by LOOK (which outlives it).
std::unique_ptr<juce::Slider> make_step_slider(juce::Slider::SliderStyle style, int max,
                                               juce::LookAndFeel& look, juce::Rectangle<int> bounds);
// The white, left-aligned percentage beside a slider, "0" until a value is shown.
void style_value_label(juce::Label& label, float fontSize, juce::Rectangle<int> bounds);
// An on/off pair showing ON: the button of that state is on, the other off. Where both share one
// place (SHARED), only the button of the state shows; a click on it asks for the other state.
void show_on_off(juce::Button& onButton, juce::Button& offButton, bool on, bool shared = false);

// A toggle button drawn from one state folder ("on\\": 1 disabled, 2 normal, 3 over, 4 on),
// owning its look.
class skin_toggle : public juce::ToggleButton
{
  public:
    explicit skin_toggle(const juce::String& folder = {});
    ~skin_toggle() override;
    void set_folder(const juce::String& folder);
    // Four named images, in the look's order.
    void set_images(const juce::String& over, const juce::String& on, const juce::String& normal,
                    const juce::String& disabled);
    // One picture for every state (battery looks).
    void set_single_image(const juce::String& subPath);

  private:
    mode_btn_lookfeel look;
};

// A push-like toggle (pairing): 1 disabled, 2 pressed, 3 normal, 4 over.
class skin_push : public juce::ToggleButton
{
  public:
    explicit skin_push(const juce::String& folder);
    ~skin_push() override;

  private:
    hard_set_look look;
};

// An image button that shows one picture in every state. To a screen reader it is a picture,
// named by what it SAYS (or passed over when it says nothing).
class skin_picture : public juce::ImageButton
{
  public:
    void show(const juce::String& subPath, const juce::String& says = {});
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    const juce::String& shown() const { return current; }

  private:
    juce::String current;
};
