/*
 * Equalizer settings page: eleven preset toggles in a grid and two step sliders for the record's
 * eqLevel1 and eqLevel2, each with a value label. Clicks and slider moves write into the record
 * through change_ui_para and update the shown buttons or label in the same edit. redraw() copies
 * the hard panel's record back onto the controls without notifications, so it starts no new edits.
 * The slider looks are detached in the destructor so no slider is left pointing at one.
 */
#include "pages/tavri_eq3_set.h"
#include "device/hard_panel.h"
#include "skin/image_root.h"

namespace
{
// Folder names of the preset pictures; the position in this array is the number written to
// eqPreset.
const char* const presetFolders[11] = {"eq",         "MaleBass",      "MaleMidtone",  "MaleTreble",
                                       "FemaleBass", "FemaleMidtone", "FemaleTreble", "Stream",
                                       "Radio",      "Performance",   "Commentary"};
// An EQ level of 0-15.
juce::String level_percent(int v)
{
    return percent_label(v, 15);
}
} // namespace

tavri_eq3_set::tavri_eq3_set()
{
    for (int i = 0; i < 11; ++i)
    {
        auto& b = presets[(size_t)i];
        b = std::make_unique<skin_toggle>(juce::String("eq\\") + presetFolders[i] + "\\");
        // Four buttons per row: preset 5 lands in column 1, row 1, so x = 50 + 84 = 134 and y = 70
        // + 43 = 113.
        b->setBounds(50 + (i % 4) * 84, 70 + (i / 4) * 43, 82, 26);
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    // Member pointers let one loop and one handler serve both levels: each channel remembers which
    // record field it shows and edits.
    uint8_t ui_para::*const fields[2] = {&ui_para::eqLevel1, &ui_para::eqLevel2};
    for (int i = 0; i < 2; ++i)
    {
        auto& l = levels[(size_t)i];
        l.field = fields[i];
        l.slider = make_step_slider(juce::Slider::LinearHorizontal, 15, looks[(size_t)i],
                                    {528, 63 + i * 76, 200, 50});
        l.slider->addListener(this);
        addAndMakeVisible(*l.slider);
        style_value_label(l.label, 18.0f, {748, 78 + i * 76, 60, 20});
        addAndMakeVisible(l.label);
    }
}

tavri_eq3_set::~tavri_eq3_set()
{
    for (auto& l : levels)
        l.slider->setLookAndFeel(nullptr);
}

void tavri_eq3_set::paint(juce::Graphics& g)
{
    g.drawImageAt(skin::image("PANEL\\eq.jpg"), 0, 0);
}

void tavri_eq3_set::show_preset(int preset)
{
    for (int i = 0; i < 11; ++i)
        presets[(size_t)i]->setToggleState(i == preset, juce::dontSendNotification);
}

void tavri_eq3_set::buttonClicked(juce::Button* button)
{
    for (int i = 0; i < 11; ++i)
        if (button == presets[(size_t)i].get())
        {
            // An unchanged record sends nothing; the selected preset then stays on.
            change_ui_para(
                [&](ui_para& p)
                {
                    p.eqPreset = (uint8_t)i;
                    show_preset(i);
                });
            return;
        }
}

void tavri_eq3_set::sliderValueChanged(juce::Slider* slider)
{
    for (auto& l : levels)
        if (slider == l.slider.get())
        {
            change_ui_para(
                [&](ui_para& p)
                {
                    // The slider moves in whole steps, so its value is read as an int before it is
                    // narrowed to the byte field.
                    const uint8_t v = (uint8_t)(int)slider->getValue();
                    p.*l.field = v;
                    l.label.setText(level_percent(v), juce::dontSendNotification);
                });
            return;
        }
}

void tavri_eq3_set::redraw()
{
    auto* link = the_hard_panel();
    if (link == nullptr) return;
    const ui_para& record = link->record();
    for (auto& l : levels)
    {
        // Both channels read through their member pointer, so this matches the field the slider
        // handler writes.
        l.slider->setValue(record.*l.field, juce::dontSendNotification);
        l.label.setText(level_percent(record.*l.field), juce::dontSendNotification);
    }
    show_preset(record.eqPreset); // above 10: none on
}
