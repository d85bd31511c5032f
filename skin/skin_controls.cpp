/*
 * Skinned controls built from image files. Toggle and push-like buttons own a look and install it
 * on themselves; an image button shows one picture and names it to screen readers; and helpers set
 * up step sliders, value labels and on/off button pairs. Each button removes its look in its
 * destructor, before the look member itself is destroyed.
 */
#include "skin/skin_controls.h"
#include "skin/image_root.h"
#include <cmath>

skin_toggle::skin_toggle(const juce::String& folder)
{
    setClickingTogglesState(true);
    // With an empty folder no images are loaded here, so they must come later from set_folder,
    // set_images or set_single_image.
    if (folder.isNotEmpty()) set_folder(folder);
    setLookAndFeel(&look);
}

skin_toggle::~skin_toggle()
{
    setLookAndFeel(nullptr);
}

void skin_toggle::set_folder(const juce::String& folder)
{
    // The numbered files map as 3 hover, 4 on, 2 normal and 1 disabled, so a folder "x\\" gives
    // "x\\3.png" as the hover image.
    set_images(folder + "3.png", folder + "4.png", folder + "2.png", folder + "1.png");
}

void skin_toggle::set_images(const juce::String& over, const juce::String& on, const juce::String& normal,
                             const juce::String& disabled)
{
    look.set_images(over, on, normal, disabled);
    // The images live in the look, so the button must be repainted to show them.
    repaint();
}

void skin_toggle::set_single_image(const juce::String& subPath)
{
    look.set_images(subPath, subPath, subPath, subPath);
    repaint();
}

skin_push::skin_push(const juce::String& folder)
{
    setClickingTogglesState(true);
    look.set_images(folder + "3.png", folder + "4.png", folder + "2.png", folder + "1.png");
    setLookAndFeel(&look);
}

skin_push::~skin_push()
{
    setLookAndFeel(nullptr);
}

void skin_picture::show(const juce::String& subPath, const juce::String& says)
{
    const bool said = getTitle().isNotEmpty();
    setTitle(says);
    // The handler is swapped only when the title goes from empty to named or back, between an
    // ignored one and an image one. A new non-empty name only updates the title.
    if (said != says.isNotEmpty()) invalidateAccessibilityHandler(); // a picture, or passed over
    // Asking for the same picture again skips the reload, but the title above has still been
    // updated.
    if (subPath == current) return;
    current = subPath;
    const auto img = skin::image(subPath);
    // The same image is used for normal, over and down, each at full opacity with no overlay
    // colour. The button is neither resized to the image nor rescaled with it.
    setImages(false, false, false, img, 1.0f, {}, img, 1.0f, {}, img, 1.0f, {});
}

std::unique_ptr<juce::AccessibilityHandler> skin_picture::createAccessibilityHandler()
{
    if (getTitle().isEmpty()) return createIgnoredAccessibilityHandler(*this);
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::image);
}

std::unique_ptr<juce::Slider> make_step_slider(juce::Slider::SliderStyle style, int max,
                                               juce::LookAndFeel& look, juce::Rectangle<int> bounds)
{
    auto slider = std::make_unique<juce::Slider>(style, juce::Slider::NoTextBox);
    slider->setRange(0, max, 1);
    // A screen reader says the percentage the label beside it shows.
    slider->textFromValueFunction = [max](double v) { return percent_label((int)std::lround(v), max); };
    slider->setLookAndFeel(&look);
    slider->setBounds(bounds);
    return slider;
}

void style_value_label(juce::Label& label, float fontSize, juce::Rectangle<int> bounds)
{
    label.setText("0", juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    label.setFont(juce::Font(fontSize));
    label.setJustificationType(juce::Justification::centredLeft);
    label.setBounds(bounds);
}

void show_on_off(juce::Button& onButton, juce::Button& offButton, bool on, bool shared)
{
    // States are set without notification, so showing a state never fires the buttons' click
    // listeners.
    onButton.setToggleState(on, juce::dontSendNotification);
    offButton.setToggleState(!on, juce::dontSendNotification);
    if (!shared) return;
    // When the pair shares one place, only the button of the current state is visible: on=true
    // shows onButton and hides offButton.
    onButton.setVisible(on);
    offButton.setVisible(!on);
}
