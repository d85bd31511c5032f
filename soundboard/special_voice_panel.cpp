/*
 * Builds the sound board page around an enum_panel that it shows in a viewport but does not own,
 * and keeps the page's switches, volume slider and label in step with that engine. User actions go
 * from buttonClicked and the slider callbacks into the engine. Engine changes come back through
 * board_switched and volume_changed, which the engine can call once the constructor registers the
 * page as its listener. The destructor undoes each registration and look-and-feel before the
 * members go. The volume is written under "texiaoVol" for each change made outside a drag, and
 * once at the end of a drag.
 */
#include "soundboard/special_voice_panel.h"
#include "platform/file_replace.h"
#include "platform/program_settings.h"
#include "platform/ui_language.h"
#include "soundboard/action_keys_dialog.h"

special_voice_panel::special_voice_panel(enum_panel& engine) : soundEngine(engine)
{
    padView.setBounds(12, 148, 345, 388);
    padView.setScrollBarsShown(true, false);
    padView.getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xFF4B5169));
    padView.setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xFF4B5169));
    addAndMakeVisible(padView);
    // false keeps the viewport from deleting the engine, which the page only borrows.
    padView.setViewedComponent(&soundEngine, false);

    volumeSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    volumeSlider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // The slider works in thousandths (0 to 1000 in steps of 5), and percent_label is handed the
    // value with 1000 as its whole, both here and for the label.
    volumeSlider.setRange(0, 1000, 5);
    volumeSlider.setLookAndFeel(&sliderLook);
    volumeSlider.setBounds(126, 98, 120, 12);
    volumeSlider.setTitle(platform::tr("音效音量", "Sound board volume"));
    volumeSlider.textFromValueFunction = [](double v) { return percent_label((int)v, 1000); };
    volumeSlider.addListener(this);
    addAndMakeVisible(volumeSlider);

    style_value_label(volumeLabel, 18.0f, {volumeSlider.getRight() + 30, volumeSlider.getY() - 10, 60, 30});
    addAndMakeVisible(volumeLabel);

    onSwitch.setBounds(90, 22, 44, 28);
    offSwitch.setBounds(onSwitch.getRight() + 6, 22, 44, 28);
    importButton.setBounds(260, 21, 98, 30);
    onSwitch.setTitle(platform::tr("音效快捷键: 开", "Sound board hotkeys: on"));
    offSwitch.setTitle(platform::tr("音效快捷键: 关", "Sound board hotkeys: off"));
    importButton.setTitle(platform::tr("导入音效", "Import sounds"));
    // Only a first state: board_switched below sets the pair from the engine's enabled flag.
    onSwitch.setToggleState(true, juce::dontSendNotification);
    for (auto* b : {&onSwitch, &offSwitch, &importButton})
    {
        b->addListener(this);
        addAndMakeVisible(*b);
    }

    // Beside the list's caption: stop whatever plays, and the keys of the actions.
    stopButton.setButtonText(platform::tr("停止播放", "Stop"));
    hotkeysButton.setButtonText(platform::tr("快捷键...", "Hotkeys..."));
    stopButton.setBounds(166, 122, 92, 24);
    hotkeysButton.setBounds(266, 122, 92, 24);
    for (auto* b : {&stopButton, &hotkeysButton})
    {
        b->setLookAndFeel(&textLook);
        b->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        b->addListener(this);
        addAndMakeVisible(*b);
    }

    // 50 is the value read when nothing is stored. With sendNotificationAsync, sliderValueChanged
    // runs later from the message loop, so the next line hands the value to the engine at once.
    volumeSlider.setValue(platform::read_sset("texiaoVol", 50), juce::sendNotificationAsync);
    soundEngine.set_volume((int)volumeSlider.getValue());

    // Called directly so the switches match the engine before any engine callback arrives.
    board_switched();
    // Registered last, so engine callbacks only ever reach a fully built page.
    soundEngine.add_listener(this);
}

void special_voice_panel::board_switched()
{
    show_on_off(onSwitch, offSwitch, soundEngine.enabled);
}

void special_voice_panel::volume_changed()
{
    // dontSendNotification keeps an engine-side change from coming back through sliderValueChanged
    // into set_volume and the settings file.
    volumeSlider.setValue(soundEngine.volume(), juce::dontSendNotification);
    volumeLabel.setText(percent_label(soundEngine.volume(), 1000), juce::dontSendNotification);
}

special_voice_panel::~special_voice_panel()
{
    // First, so the engine cannot call into a page whose members are being torn down.
    soundEngine.remove_listener(this);
    for (auto* b : {&onSwitch, &offSwitch, &importButton})
        b->removeListener(this);
    for (auto* b : {&stopButton, &hotkeysButton})
    {
        b->removeListener(this);
        // Clears the borrowed look before textLook, declared ahead of the buttons, is destroyed.
        b->setLookAndFeel(nullptr);
    }
    volumeSlider.removeListener(this);
    volumeSlider.setLookAndFeel(nullptr);
    // Detaches the engine, which outlives the page, so it is not left as a child of the destroyed
    // viewport.
    padView.setViewedComponent(nullptr, false);
}

void special_voice_panel::sliderValueChanged(juce::Slider* slider)
{
    // Other sliders reporting to this listener are ignored.
    if (slider != &volumeSlider) return;
    const int v = (int)volumeSlider.getValue();
    soundEngine.set_volume(v);
    volumeLabel.setText(percent_label(v, 1000), juce::dontSendNotification);
    // A drag is saved once, where it settles.
    if (!volumeDragged) platform::write_sset("texiaoVol", juce::String(v));
}

// While this flag is set, sliderValueChanged updates engine and label but does not write the
// setting.
void special_voice_panel::sliderDragStarted(juce::Slider* slider)
{
    if (slider == &volumeSlider) volumeDragged = true;
}

void special_voice_panel::sliderDragEnded(juce::Slider* slider)
{
    if (slider != &volumeSlider) return;
    volumeDragged = false;
    // The settled value of the drag is written here, once.
    platform::write_sset("texiaoVol", juce::String((int)volumeSlider.getValue()));
}

void special_voice_panel::buttonClicked(juce::Button* button)
{
    // A switch acts only when it is on after the click, so a click that leaves it off does
    // nothing.
    if (button == &onSwitch && onSwitch.getToggleState())
        set_hotkeys_on(true);
    else if (button == &offSwitch && offSwitch.getToggleState())
        set_hotkeys_on(false);
    else if (button == &stopButton)
        soundEngine.stop_sounds();
    else if (button == &hotkeysButton)
        action_keys_dialog::run(soundEngine, *this);
    else if (button == &importButton)
    {
        // Cleared so the import button does not stay lit as a toggle.
        importButton.setToggleState(false, juce::dontSendNotification);
        juce::FileChooser chooser(
            platform::tr("请选择音效MP3,如果有多个文件,请一并选择",
                         "Please select MP3 sound effect files. You may select multiple "
                         "files at once"),
            juce::File::getCurrentWorkingDirectory(), "*.mp3");
        // Returns false when the dialog is cancelled, and then nothing is imported.
        if (chooser.browseForMultipleFilesToOpen()) import_files(chooser.getResults());
    }
}

void special_voice_panel::import_files(const juce::Array<juce::File>& files)
{
    const auto folder = enum_panel::sound_folder();
    // Makes sure the target folder exists before any copy is made into it.
    folder.createDirectory();
    for (const auto& f : files)
        platform::replace_file_with_copy(folder.getChildFile(f.getFileName()),
                                         f); // the user is told of a failure
    // An empty selection skips the reload. Any non-empty one reloads, even when copies failed.
    if (!files.isEmpty()) soundEngine.reload_sounds();
}
