/*
 * LED settings page: four mode toggles, eight colour toggles and a brightness slider with its
 * label, mapped onto the record's lightMode, lightColour, lightColourMask and lightBrightness.
 * show_light_buttons() derives the buttons' on and enabled states from a record. Clicks call it,
 * or set single buttons, inside the same change_ui_para edit, and redraw() calls it on the hard
 * panel's record. The constructor ends with redraw() so the page shows the record from the start
 * whenever the hard panel exists.
 */
#include "pages/tavri_led_set.h"
#include "device/hard_panel.h"
#include "skin/image_root.h"

namespace
{
const char* const modeFolders[4] = {"off", "on", "Breath", "Cycle"};
const int modeX[4] = {184, 297, 410, 523};
struct colour
{
    const char* folder;
    int code; // lightColour; the Breath mask bit is 1 << (code - 1)
};
// Screen order of the colour buttons, which differs from code order: button 0 is code 7, button 6
// is code 1.
const colour colourTable[8] = {{"White", 7},  {"SkyBlue", 6}, {"Green", 4}, {"Blue", 2},
                               {"Yellow", 5}, {"Purple", 3},  {"Red", 1},   {"Orange", 8}};
// Takes a button index, not a code: Orange (index 7, code 8) gives 1 << 7 = 128, the byte's top
// bit.
uint8_t bit_of(int index)
{
    return (uint8_t)(1 << (colourTable[index].code - 1));
}
// Brightness 0-7 is the first to the eighth of eight steps.
juce::String brightness_percent(int v)
{
    return percent_label(v + 1, 8);
}
} // namespace

tavri_led_set::tavri_led_set()
{
    for (int m = 0; m < 4; ++m)
    {
        auto& b = modes[(size_t)m];
        b = std::make_unique<skin_toggle>(juce::String("RGBLight\\") + modeFolders[m] + "\\");
        b->setBounds(modeX[m], 30, 74, 74);
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    for (int i = 0; i < 8; ++i)
    {
        auto& b = colours[(size_t)i];
        b = std::make_unique<skin_toggle>(juce::String("RGBLight\\") + colourTable[i].folder + "\\");
        b->setBounds(66 + i * 90, 122, 60, 60);
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    // Brightness steps 0-7, which brightness_percent shows as v + 1 of 8.
    slider.setRange(0, 7, 1);
    slider.setLookAndFeel(&sliderLook);
    slider.setBounds(190, 198, 444, 12);
    slider.addListener(this);
    addAndMakeVisible(slider);
    style_value_label(label, 18.0f, {654, 194, 60, 20});
    addAndMakeVisible(label);
    redraw();
}

tavri_led_set::~tavri_led_set()
{
    slider.setLookAndFeel(nullptr);
}

void tavri_led_set::paint(juce::Graphics& g)
{
    g.drawImageAt(skin::image("PANEL\\led.jpg"), 0, 0);
}

void tavri_led_set::show_light_buttons(const ui_para& record)
{
    // Everything is cleared first so the record's state replaces, rather than adds to, what
    // earlier clicks turned on.
    for (auto& b : colours)
        b->setToggleState(false, juce::dontSendNotification);
    for (auto& b : modes)
        b->setToggleState(false, juce::dontSendNotification);
    const int mode = record.lightMode;
    // A mode above 3 turns no mode button on and leaves the slider's enabled state as it was.
    if (mode <= 3)
    {
        modes[(size_t)mode]->setToggleState(true, juce::dontSendNotification);
        // Brightness applies only to modes 1 and 2; in modes 0 and 3 the slider is greyed, and the
        // colours below are too.
        slider.setEnabled(mode == 1 || mode == 2);
    }
    for (auto& b : colours)
        b->setEnabled(mode != 0 && mode != 3);
    for (int i = 0; i < 8; ++i)
    {
        // In mode 2 one button is on per set mask bit, so mask 5 (bits 0 and 2) lights Red and
        // Purple; in other modes only the button whose code equals lightColour is on.
        const bool on =
            mode == 2 ? (record.lightColourMask & bit_of(i)) != 0 : record.lightColour == colourTable[i].code;
        if (on) colours[(size_t)i]->setToggleState(true, juce::dontSendNotification);
    }
}

void tavri_led_set::buttonClicked(juce::Button* button)
{
    for (int m = 0; m < 4; ++m)
        if (button == modes[(size_t)m].get())
        {
            change_ui_para(
                [&](ui_para& p)
                {
                    p.lightMode = (uint8_t)m;
                    // The edited record is passed so the buttons follow the new mode at once.
                    show_light_buttons(p);
                });
            return;
        }
    for (int i = 0; i < 8; ++i)
        if (button == colours[(size_t)i].get())
        {
            auto& b = *colours[(size_t)i];
            change_ui_para(
                [&](ui_para& p)
                {
                    if (p.lightMode == 2)
                    {
                        // Mode 2 toggles this colour's bit in the mask.
                        p.lightColourMask ^= bit_of(i);
                        // At least one colour stays selected.
                        if (p.lightColourMask == 0) p.lightColourMask = bit_of(i);
                        // The clicked button is set from the mask, which also covers the case
                        // where its bit was just restored.
                        b.setToggleState((p.lightColourMask & bit_of(i)) != 0, juce::dontSendNotification);
                    }
                    else
                    {
                        // Other modes keep a single colour: its code is stored and every other
                        // button is turned off.
                        p.lightColour = (uint8_t)colourTable[i].code;
                        for (auto& c : colours)
                            c->setToggleState(c.get() == &b, juce::dontSendNotification);
                    }
                });
            return;
        }
}

void tavri_led_set::sliderValueChanged(juce::Slider*)
{
    change_ui_para(
        [&](ui_para& p)
        {
            // There is only one slider, so the argument is not needed.
            p.lightBrightness = (uint8_t)(int)slider.getValue();
            label.setText(brightness_percent(p.lightBrightness), juce::dontSendNotification);
        });
}

void tavri_led_set::redraw()
{
    auto* link = the_hard_panel();
    if (link == nullptr) return;
    const ui_para& record = link->record();
    show_light_buttons(record);
    slider.setValue(record.lightBrightness, juce::dontSendNotification);
    label.setText(brightness_percent(record.lightBrightness), juce::dontSendNotification);
}
