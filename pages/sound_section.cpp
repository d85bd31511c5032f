/*
 * Draws the sound controls, four level sliders with value labels and mute toggles, three on/off
 * switches, and the ducking and noise-reduction sections with their option buttons, and passes
 * each user action to sound_controls. The model holds the state: each handler calls a
 * sound_controls setter and then redraw, which reads back the record and the model's mutes and
 * section flag, so the controls show what the device and model hold, not what was clicked. The
 * section registers as a sound_controls listener once every control exists.
 */
#include "pages/sound_section.h"
#include "platform/ui_language.h"

namespace
{
// x of each channel's slider; its value label and mute toggle are placed relative to it.
const int sliderX[4] = {251, 376, 502, 627};
const int switchX[3] = {291, 536, 793};
// Indexed by kind, matching set_denoise_kind's 0-3.
const char* const denoiseFolders[4] = {"denoise\\1\\", "denoise\\2\\", "denoise\\AI1\\", "denoise\\AI2\\"};
const char* const switchTitles[3][2] = {
    {"左开关", "Left switch"}, {"硬件模式", "Hardware mode"}, {"右开关", "Right switch"}};
const char* const duckingTitles[3][2] = {
    {"闪避: 低", "Ducking: low"}, {"闪避: 中", "Ducking: medium"}, {"闪避: 高", "Ducking: high"}};
const char* const denoiseTitles[4][2] = {{"降噪一", "Noise reduction 1"},
                                         {"降噪二", "Noise reduction 2"},
                                         {"AI降噪一", "AI noise reduction 1"},
                                         {"AI降噪二", "AI noise reduction 2"}};

// A level of 0-8 steps.
juce::String volume_percent(int v)
{
    return percent_label(v, 8);
}
} // namespace

sound_section::sound_section(sound_controls& controls) : model(controls)
{
    // The section is given the whole panel's area; it takes no clicks itself, so only its child
    // controls catch them and clicks elsewhere reach what lies below.
    setInterceptsMouseClicks(false, true);
    for (int n = 0; n < 4; ++n)
    {
        auto& ch = volumes[(size_t)n];
        // Vertical slider of 8 steps, levels 0-8, the same cap set_mute applies on release.
        ch.slider = make_step_slider(juce::Slider::LinearVertical, 8, sliderLooks[(size_t)n],
                                     {sliderX[n], 180, 12, 120});
        ch.slider->addListener(this);
        const auto channel = sound_controls::channel_title(n + 1);
        ch.slider->setTitle(channel + platform::tr("音量", " level"));
        addAndMakeVisible(*ch.slider);
        style_value_label(ch.label, 16.0f, {sliderX[n] + 20, 302, 60, 20});
        addAndMakeVisible(ch.label);
        ch.mute = std::make_unique<skin_toggle>("laba\\");
        ch.mute->setBounds(sliderX[n] - 4, 304, 18, 16);
        // In English the channel name is lowercased after "Mute "; Chinese titles are joined as
        // they are.
        ch.mute->setTitle(platform::tr("静音 ", "Mute ") +
                          (platform::ui_is_english() ? channel.toLowerCase() : channel));
        ch.mute->addListener(this);
        addAndMakeVisible(*ch.mute);
    }
    for (int s = 0; s < 3; ++s)
    {
        auto& sw = switches[(size_t)s];
        sw.on = std::make_unique<skin_toggle>("on\\");
        sw.off = std::make_unique<skin_toggle>("off\\");
        // The on and off buttons share one place; show_on_off chooses which shows, starting with
        // off.
        for (auto* b : {sw.on.get(), sw.off.get()})
        {
            b->setBounds(switchX[s], 20, 44, 28);
            b->setTitle(platform::tr(switchTitles[s][0], switchTitles[s][1]));
            b->addListener(this);
            addAndMakeVisible(*b);
        }
        show_on_off(*sw.on, *sw.off, false, true);
    }
    duckingSwitch.setBounds(937, 142, 33, 18);
    denoiseSwitch.setBounds(937, 220, 33, 18);
    duckingSwitch.setTitle(platform::tr("闪避", "Ducking"));
    denoiseSwitch.setTitle(platform::tr("降噪", "Noise reduction"));
    for (auto* b : {&duckingSwitch, &denoiseSwitch})
    {
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    for (int i = 0; i < 3; ++i)
    {
        auto& b = duckingLevels[(size_t)i];
        b = std::make_unique<skin_toggle>("dondge\\" + juce::String(i + 1) + "\\");
        b->setBounds(715 + i * 86, 176, 86, 28);
        b->setTitle(platform::tr(duckingTitles[i][0], duckingTitles[i][1]));
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    for (int i = 0; i < 4; ++i)
    {
        auto& b = denoiseKinds[(size_t)i];
        b = std::make_unique<skin_toggle>(denoiseFolders[i]);
        // Two columns and two rows: i = 3 lands at x 844, y 289.
        b->setBounds(715 + (i % 2) * 129, 246 + (i / 2) * 43, 129, 28);
        b->setTitle(platform::tr(denoiseTitles[i][0], denoiseTitles[i][1]));
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    model.add_listener(this);
}

sound_section::~sound_section()
{
    model.remove_listener(this);
    // JUCE expects a component to drop its LookAndFeel before that object is deleted, so each
    // slider is detached here.
    for (auto& ch : volumes)
        ch.slider->setLookAndFeel(nullptr);
}

void sound_section::set_controls_enabled(bool enabled)
{
    for (auto& ch : volumes)
    {
        ch.slider->setEnabled(enabled);
        ch.mute->setEnabled(enabled);
    }
    for (auto& sw : switches)
    {
        sw.on->setEnabled(enabled);
        sw.off->setEnabled(enabled);
    }
    duckingSwitch.setEnabled(enabled);
    denoiseSwitch.setEnabled(enabled);
    for (auto& b : duckingLevels)
        b->setEnabled(enabled);
    // Every option button is enabled regardless of its section; the next redraw disables those of
    // a section that is off.
    for (auto& b : denoiseKinds)
        b->setEnabled(enabled);
}

void sound_section::redraw()
{
    const ui_para record = model.record();
    for (int n = 0; n < 4; ++n)
    {
        auto& ch = volumes[(size_t)n];
        const int v = model.level(n + 1);
        ch.slider->setValue(v, juce::dontSendNotification);
        ch.label.setText(volume_percent(v), juce::dontSendNotification);
        // The mute toggle shows the model's flag, not whether the level is 0.
        ch.mute->setToggleState(model.muted(n + 1), juce::dontSendNotification);
    }
    const uint8_t switchValues[3] = {record.switch1, record.hardMode, record.switch3};
    for (int s = 0; s < 3; ++s)
        show_on_off(*switches[(size_t)s].on, *switches[(size_t)s].off, switchValues[s] != 0, true);

    // A section's switch, and its option buttons enabled only while it is on; the option shown
    // chosen only while it is on (off, the last choice stays shown).
    const bool denoiseOn = model.denoise_on();
    // The switch follows the model's flag, which can be on while the record shows noise reduction
    // off.
    denoiseSwitch.setToggleState(denoiseOn, juce::dontSendNotification);
    for (auto& b : denoiseKinds)
        b->setEnabled(denoiseOn);
    if (record.aiDenoise != 0 || record.denoiseLevel != 0)
    {
        const int kind = sound_controls::denoise_kind_of(record);
        for (int i = 0; i < 4; ++i)
            denoiseKinds[(size_t)i]->setToggleState(i == kind, juce::dontSendNotification);
    }

    const int ducking = record.duckingLevel;
    duckingSwitch.setToggleState(ducking != 0, juce::dontSendNotification);
    for (auto& b : duckingLevels)
        b->setEnabled(ducking != 0);
    if (ducking != 0)
    {
        // Levels above 3 show as 3: a record value of 7 picks the third button.
        const int level = ducking == 1 ? 1 : ducking == 2 ? 2 : 3;
        for (int i = 0; i < 3; ++i)
            duckingLevels[(size_t)i]->setToggleState(i == level - 1, juce::dontSendNotification);
    }
}

void sound_section::sliderValueChanged(juce::Slider* slider)
{
    for (int n = 0; n < 4; ++n)
        if (volumes[(size_t)n].slider.get() == slider)
        {
            // The redraw makes the label and mute toggle follow, since a non-zero level clears the
            // mute.
            model.set_level(n + 1, (int)slider->getValue());
            redraw();
            return;
        }
}

void sound_section::buttonClicked(juce::Button* button)
{
    for (int n = 0; n < 4; ++n)
        if (button == volumes[(size_t)n].mute.get()) model.set_mute(n + 1, button->getToggleState());
    for (int s = 0; s < 3; ++s)
        // Only the button of the current state shows, so a click on it asks for the other.
        if (button == switches[(size_t)s].on.get() || button == switches[(size_t)s].off.get())
            model.set_switch(s, button == switches[(size_t)s].off.get());
    // The switch's state after the click is taken as the request.
    if (button == &duckingSwitch) model.set_ducking(duckingSwitch.getToggleState());
    for (int i = 0; i < 3; ++i)
        if (button == duckingLevels[(size_t)i].get()) model.set_ducking_level(i + 1);
    if (button == &denoiseSwitch) model.set_denoise(denoiseSwitch.getToggleState());
    for (int i = 0; i < 4; ++i)
        if (button == denoiseKinds[(size_t)i].get()) model.set_denoise_kind(i);
    // What the click asked may have changed nothing: the controls show what is.
    redraw();
}
