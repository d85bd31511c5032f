/*
 * A panel page for the effect library: a selector of entries, two on/off switch pairs written into
 * the device's UI parameters, a save button, and a refresh button that downloads the online list.
 * The page listens to preset_library and rebuilds the selector only when the list generation
 * changes. Refresh starts the page's own thread. Its run fetches the list, writes the list file,
 * passes the list to the library under the message-manager lock and enables the button again.
 * downloadingFlag keeps a second refresh from starting while one is running.
 */
#include "presets/tavri_zdy_set.h"
#include "device/hard_panel.h"
#include "platform/ui_language.h"
#include "presets/https_client.h"
#include "presets/list_file.h"
#include "skin/image_root.h"
#include "skin/tip_box.h"

namespace
{
const juce::Colour selectorColour(0xFF2C343F);

} // namespace

tavri_zdy_set::tavri_zdy_set(preset_library& presetLibrary)
    : juce::Thread("download thread"), library(presetLibrary)
{
    selectorLook.set_images("efflist\\2.jpg", "efflist\\4.jpg", "efflist\\3.jpg", "efflist\\1.jpg");

    presetSelector.setLookAndFeel(&selectorLook);
    refreshButton.setBounds(99, 76, 102, 30);
    presetSelector.setBounds(306, 76, 230, 30);
    saveButton.setBounds(576, 76, 102, 30);
    switchAOn.setBounds(270, 177, 44, 28);
    switchAOff.setBounds(320, 177, 44, 28);
    switchBOn.setBounds(526, 177, 44, 28);
    switchBOff.setBounds(576, 177, 44, 28);
    for (juce::Button* b : std::initializer_list<juce::Button*>{&refreshButton, &saveButton, &switchAOn,
                                                                &switchAOff, &switchBOn, &switchBOff})
    {
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    presetSelector.addListener(this);
    addAndMakeVisible(presetSelector);
    for (auto id : {juce::ComboBox::backgroundColourId, juce::ComboBox::buttonColourId,
                    juce::ComboBox::outlineColourId, juce::ComboBox::arrowColourId})
        presetSelector.setColour(id, selectorColour);
    presetSelector.setColour(juce::ComboBox::textColourId, juce::Colours::white);

    // The selector is filled before listening and without notifications, so showing the selection
    // here sends nothing to the device.
    library_changed();
    library.add_listener(this);
    sync_switches();
}

tavri_zdy_set::~tavri_zdy_set()
{
    library.remove_listener(this);
    for (juce::Button* b : std::initializer_list<juce::Button*>{&refreshButton, &saveButton, &switchAOn,
                                                                &switchAOff, &switchBOn, &switchBOff})
        b->removeListener(this);
    presetSelector.removeListener(this);
    // A running download gives up within a tenth of a second once asked to, and its
    // message-thread locks fail from then on, so this wait is short and cannot deadlock.
    signalThreadShouldExit();
    stopThread(10000);
    // Cleared last, so the selector no longer points to selectorLook once the page's members are
    // destroyed.
    presetSelector.setLookAndFeel(nullptr);
}

void tavri_zdy_set::paint(juce::Graphics& g)
{
    g.drawImageAt(skin::image("PANEL\\zdy.jpg"), 0, 0);
}

void tavri_zdy_set::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &presetSelector) return;
    const int id = presetSelector.getSelectedId();
    // Item ids are the entry index plus one, because id 0 means no selection.
    if (id > 0) apply_entry(id - 1);
}

void tavri_zdy_set::buttonClicked(juce::Button* button)
{
    // The device parameter lock is held for the whole click, including the switch change.
    platform::scoped_critical_section lock(device_parameter_lock());
    auto* link = the_hard_panel();
    if (button == &switchAOn || button == &switchAOff || button == &switchBOn || button == &switchBOff)
    {
        // Without a hard panel, a switch click changes nothing, not even the buttons shown.
        if (link == nullptr) return;
        link->change_ui_para(
            [&](ui_para& p)
            {
                if (button == &switchAOn || button == &switchAOff)
                {
                    p.librarySwitchA = button == &switchAOn ? 1 : 0;
                    // The shown pair is set inside the change, so it matches the value just
                    // written.
                    show_on_off(switchAOn, switchAOff, button == &switchAOn);
                }
                else
                {
                    p.librarySwitchB = button == &switchBOn ? 1 : 0;
                    show_on_off(switchBOn, switchBOff, button == &switchBOn);
                }
            });
    }
    else if (button == &refreshButton)
    {
        if (downloadingFlag)
        {
            skin::show_tip(juce::MessageBoxIconType::InfoIcon,
                           platform::tr("正在下载音效,^_^ ", "Downloading sound effects,^_^ "));
            return;
        }
        refreshButton.setEnabled(false);
        downloadingFlag = true;
        // The previous download has ended; its thread may still be winding down.
        stopThread(10000);
        startThread();
    }
    else if (button == &saveButton)
    {
        if (link != nullptr && link->library().SetEnv != nullptr) link->library().SetEnv(0, 0);
    }
}

void tavri_zdy_set::library_changed()
{
    const auto& entries = library.entries();
    // Items are rebuilt only for a newly offered list; otherwise only the selection moves. A
    // selected entry of -1 gives id 0, which clears the shown selection.
    if (shownGeneration != library.list_generation())
    {
        shownGeneration = library.list_generation();
        presetSelector.clear(juce::dontSendNotification);
        for (int i = 0; i < entries.count(); ++i)
            presetSelector.addItem(entries.name(i), i + 1);
    }
    presetSelector.setSelectedId(library.selected_entry() + 1, juce::dontSendNotification);
}

void tavri_zdy_set::sync_switches()
{
    auto* link = the_hard_panel();
    if (link == nullptr) return;
    const ui_para& p = link->record();
    show_on_off(switchAOn, switchAOff, p.librarySwitchA != 0);
    // Switch B is shown only for the values 0 and 1; any other value leaves the buttons as they
    // were.
    if (p.librarySwitchB <= 1) show_on_off(switchBOn, switchBOff, p.librarySwitchB == 1);
}

void tavri_zdy_set::set_controls_enabled(bool enabled)
{
    refreshButton.setEnabled(enabled);
    saveButton.setEnabled(enabled);
    presetSelector.setEnabled(enabled);
}

void tavri_zdy_set::run()
{
    const bool english = platform::ui_is_english();
    const juce::String path =
        english ? "/TavriUploadFile/VK2Max/list_kq3_en.xml" : "/TavriUploadFile/VK2Max/list_kq3.xml";
    https_limits limits;
    // The stop callback lets the destructor end the fetch within a slice.
    limits.should_stop = [this] { return threadShouldExit(); };
    auto root = fetch_xml(path, configured_list_hosts(), limits);

    if (root == nullptr)
    {
        // Not when the page is going away: the user did not ask for that.
        if (!threadShouldExit())
            juce::MessageManager::callAsync(
                []
                {
                    // Runs on the message thread through callAsync, since run is on the download
                    // thread.
                    skin::show_tip_async(juce::MessageBoxIconType::WarningIcon,
                                         platform::tr("获取网络音效列表失败!",
                                                      "Failed to retrieve online sound effects list!"));
                });
    }
    else if (preset_list list; read_online_list(*root, list, english))
    {
        // The file is written from this thread before the lock is taken. An empty list is not
        // written but still goes to take_list, which leaves the entries offered alone.
        if (list.count() > 0) write_list_file(list);
        // The lock is not gained once the thread has been asked to exit, so a page being destroyed
        // is never touched from here.
        const juce::MessageManagerLock held(this);
        if (held.lockWasGained()) library.take_list(list);
    }
    root.reset();

    {
        const juce::MessageManagerLock held(this);
        if (held.lockWasGained()) refreshButton.setEnabled(true);
    }
    // Cleared only after the button is enabled again, so a click in between gets the downloading
    // tip instead of a second start.
    downloadingFlag = false;
}
