/*
 * Builds the main window's left side: six navigation toggles, the sound and wireless sections, the
 * status strip, the device picture and battery icon, and a content area showing one page at a
 * time. Page 0 is the hard panel, made up front; pages 1-5 are made by make_page when show_page or
 * an accessor first asks, taking the current enabled flags. Device state arrives as
 * device_link_listener connection callbacks, as my_message commands in handleMessage, and as
 * device_link edit events; the last two both run refresh_from_record, which redraws each page that
 * exists. The page code is saved under "mode" and restored at construction.
 */
#include "pages/left_panel.h"
#include "device/connected_model.h"
#include "device/my_message.h"
#include "platform/program_settings.h"
#include "platform/system_settings.h"
#include "platform/ui_language.h"
#include "recorder/shared_audio_device.h"
#include "skin/image_root.h"

namespace
{
// Every content page, the hard panel included, is placed here; its x of 186 matches the second
// background in paint.
const juce::Rectangle<int> contentArea(186, 328, 822, 238);
// Indexed like pages[]: 0 is the quick page, 1-5 the page codes; each names a skin folder.
const char* const navFolders[6] = {"fast", "rec", "rgb", "eq", "zdy", "about"};
// Button tops 48 pixels apart.
const int navY[6] = {269, 317, 365, 413, 461, 509};
const char* const navTitles[6][2] = {{"快捷模式", "Quick mode"},   {"录音", "Recording"},
                                     {"RGB灯光", "RGB light"},     {"均衡器", "Equalizer"},
                                     {"音效库", "Effect library"}, {"设备信息", "Device information"}};
} // namespace

left_panel::left_panel(sound_controls& sound, preset_library& library, enum_panel& board)
    : soundModel(sound), link(sound.device()), soundSection(sound), wirelessSection(sound),
      presetLibrary(library)
{
    for (int i = 0; i < 6; ++i)
    {
        auto& b = navButtons[(size_t)i];
        b = std::make_unique<skin_toggle>(juce::String("Navigation\\") + navFolders[i] + "\\");
        b->setBounds(13, navY[i], 164, 40);
        b->setTitle(platform::tr(navTitles[i][0], navTitles[i][1]));
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    // Both sections cover the whole panel and are added after the navigation buttons, so they lie
    // above them.
    for (auto* section : std::initializer_list<juce::Component*>{&soundSection, &wirelessSection})
    {
        section->setBounds(0, 0, 1008, 574);
        addAndMakeVisible(*section);
    }

    statusStrip.setBounds(20, 226, 120, 12);
    // The panel hears the strip's mouse events, for mouseDoubleClick.
    statusStrip.addMouseListener(this, false);
    addAndMakeVisible(statusStrip);
    devicePicture.setBounds(36, 35, 118, 165);
    addAndMakeVisible(devicePicture);
    batteryIcon.setBounds(146, 225, 28, 14);
    batteryIcon.set_single_image("battery\\1.png");
    batteryIcon.setEnabled(false);
    // Added hidden and disabled; show_battery makes it visible on the first battery report.
    addChildComponent(batteryIcon);

    show_strip("PANEL\\noconnect.png");
    devicePicture.show("PANEL\\kq3off.png");

    // pages[0] must hold the hard panel before show_page below, since the quick page is index 0.
    hardPanel = std::make_unique<hard_panel>(link, *this);
    // Registered globally here and cleared with nullptr in the destructor.
    set_the_hard_panel(hardPanel.get());
    soundPage = std::make_unique<special_voice_panel>(board);
    soundPage->setBounds(1008, 0, 382, 574);
    addAndMakeVisible(*soundPage);
    pages[0] = hardPanel.get();
    hardPanel->setBounds(contentArea);
    addChildComponent(*hardPanel);
    link.add_listener(this);

    // Everything starts disabled until on_device_connected.
    set_controls_enabled(false);

    int code = platform::read_sset("mode", 128);
    // Values outside 0-5 other than 128 fall back to the quick page, so a saved 131 (quick over
    // page 3) reads as 128; a saved 0 passes and then shows no page.
    if (code != 128 && (code < 0 || code > 5)) code = 128;
    show_page(code);
}

left_panel::~left_panel()
{
    stopTimer();
    link.remove_listener(this);
    set_the_hard_panel(nullptr);
    // Soft mode first; the device link then leaves the device in hard mode.
    link.raw_record().hardMode = 0;
    link.send();
    hardPanel.reset();
    eqPage.reset();
    ledPage.reset();
    zdyPage.reset();
    recPage.reset();
    aboutPage.reset();
    soundPage.reset();
}

void left_panel::make_page(int code)
{
    // Code 0, the hard panel, is made in the constructor; an existing page is never remade.
    if (code < 1 || code > 5 || pages[(size_t)code] != nullptr) return;
    juce::Component* page = nullptr;
    switch (code)
    {
    case recorder_page:
        page = (recPage = std::make_unique<record_panel>()).get();
        break;
    case light_page:
        page = (ledPage = std::make_unique<tavri_led_set>()).get();
        ledPage->redraw();
        break;
    case eq_page:
        page = (eqPage = std::make_unique<tavri_eq3_set>()).get();
        eqPage->redraw();
        break;
    case library_page:
        page = (zdyPage = std::make_unique<tavri_zdy_set>(presetLibrary)).get();
        // The library page may be made after set_library_controls_enabled ran, so it takes the
        // remembered flag.
        zdyPage->set_controls_enabled(libraryControlsEnabled);
        break;
    default:
        page = (aboutPage = std::make_unique<tavri_about_set>()).get();
        break;
    }
    pages[(size_t)code] = page;
    page->setBounds(contentArea);
    // The page also takes the remembered general flag, and is added hidden for show_page to
    // reveal.
    page->setEnabled(controlsEnabled);
    addChildComponent(*page);
    // Fills in the info page if this call just made it; otherwise it returns at once.
    redraw_info();
}

void left_panel::paint(juce::Graphics& g)
{
    g.drawImageAt(skin::image("PANEL\\bk.jpg"), 0, 0);
    g.drawImageAt(skin::image("PANEL\\bk1.jpg"), 186, 0);
}

void left_panel::handleMessage(const juce::Message& message)
{
    const auto* m = dynamic_cast<const my_message*>(&message);
    // Other message types are ignored.
    if (m == nullptr) return;
    if (m->command == "hard_have_new_para" || m->command == "hard_have_new_connect")
        refresh_from_record();
    else if (m->command == "hard_have_battery_para")
        show_battery(m->argument);
}

void left_panel::device_event_happened(const device_event& event)
{
    if (event.what == device_event::edited) refresh_from_record();
}

int left_panel::model_kind()
{
    return connected_model_kind();
}

void left_panel::show_page(int code)
{
    // Only the low byte is kept and saved. Bit 7 selects the quick page whatever the low bits,
    // which keep the last content page: from page 3 the quick button gives 131.
    pageCode = (uint8_t)(code & 0xff);
    platform::write_sset("mode", juce::String((int)pageCode));
    for (auto* p : pages)
        if (p != nullptr) p->setVisible(false);
    for (auto& b : navButtons)
        b->setToggleState(false, juce::dontSendNotification);

    int index = -1;
    if ((pageCode & 0x80) != 0)
        index = 0;
    else if (pageCode >= 1 && pageCode <= 5)
        index = pageCode;
    // A code that is neither quick nor 1-5 leaves every page hidden and every button off.
    if (index < 0) return;
    make_page(index);
    navButtons[(size_t)index]->setToggleState(true, juce::dontSendNotification);
    if (auto* p = pages[(size_t)index]) p->setVisible(true);
    if (index == 0) hardPanel->show_mode();
}

void left_panel::on_device_connecting()
{
    animFrame = 0;
    // Frames advance every 500 ms until a connection or its loss stops the timer.
    startTimer(500);
    show_strip("PANEL\\connecting.png");
}

void left_panel::timerCallback()
{
    // Cycles 0, 1, 2, 0; frame 0 is already shown by on_device_connecting, so the first tick shows
    // frame 1.
    animFrame = animFrame >= 2 ? 0 : animFrame + 1;
    const char* frames[3] = {"PANEL\\connecting.png", "PANEL\\connecting1.png", "PANEL\\connecting2.png"};
    show_strip(frames[animFrame]);
}

void left_panel::on_device_connected()
{
    reopen_shared_audio_device();
    set_controls_enabled(true);
    const int kind = model_kind();
    // Receiver pairing is offered for every kind but 2, including 0.
    wirelessSection.set_receiver_pairing(kind != 2);
    // For kind 0 neither branch below runs: the strip keeps the last animation frame and the
    // picture stays off.
    stopTimer();
    if (kind == 1)
    {
        show_strip("PANEL\\connect.png");
        devicePicture.show("PANEL\\kq3.png");
        set_library_controls_enabled(true);
    }
    else if (kind == 2)
    {
        show_strip("PANEL\\ln7connect.png");
        set_library_controls_enabled(false);
        // A wireless unit's picture follows its link state, not the connection itself.
        show_link(link.record());
    }
}

void left_panel::show_link(const ui_para& record)
{
    const bool linked = record.linkState != 0;
    devicePicture.show(linked ? "PANEL\\kq3.png" : "PANEL\\kq3off.png");
    wirelessSection.show_link(linked);
}

void left_panel::on_device_lost()
{
    set_controls_enabled(false);
    batteryIcon.setVisible(false);
    show_strip("PANEL\\noconnect.png");
    devicePicture.show("PANEL\\kq3off.png");
    wirelessSection.show_not_connected();
    // A running recording is stopped before the shared audio device is closed at the end.
    if (auto* r = the_recorder()) r->stop_if_recording();
    redraw_info();
    stopTimer();
    close_shared_audio_device();
}

void left_panel::set_library_controls_enabled(bool enabled)
{
    // Remembered for a library page made later.
    libraryControlsEnabled = enabled;
    if (zdyPage != nullptr) zdyPage->set_controls_enabled(enabled);
}

void left_panel::set_controls_enabled(bool enabled)
{
    controlsEnabled = enabled;
    soundSection.set_controls_enabled(enabled);
    wirelessSection.set_controls_enabled(enabled);
    // Pages not yet made get the flag from make_page.
    for (auto* p : pages)
        if (p != nullptr) p->setEnabled(enabled);
}

void left_panel::redraw_info()
{
    if (aboutPage == nullptr) return;
    // For the wireless kind the linked device's info goes first; otherwise the connected device's
    // does.
    if (model_kind() == 2)
        aboutPage->redraw(link.linked_device_info(), link.device_info());
    else
        aboutPage->redraw(link.device_info(), link.linked_device_info());
}

void left_panel::refresh_from_record()
{
    const ui_para record = link.record();
    soundSection.redraw();
    wirelessSection.redraw();

    // A wireless unit reports its link with the record, after the connection was announced.
    if (link.connection_state() != ::device_link::not_connected && model_kind() == 2) show_link(record);
    wirelessSection.show_states(record);
    if (eqPage != nullptr) eqPage->redraw();
    redraw_info();
    if (zdyPage != nullptr) zdyPage->sync_switches();
    if (ledPage != nullptr) ledPage->redraw();
    // Safe to call without a check, as the hard panel exists from the constructor onward.
    hardPanel->show_mode();
    wirelessSection.set_receiver_pairing(model_kind() != 2);
}

void left_panel::show_battery(const juce::String& level)
{
    batteryIcon.setVisible(true);
    const int n = level.getIntValue();
    // Only a single digit 1-6 changes the image; "7", "10" or text keep the previous look, yet the
    // icon is still made visible.
    if (level.length() == 1 && n >= 1 && n <= 6)
    {
        batteryLevel = n;
        batteryIcon.set_single_image("battery\\" + level + ".png");
    }
    wirelessSection.show_states(link.record());
    redraw_info();
}

void left_panel::buttonClicked(juce::Button* button)
{
    for (int i = 0; i < 6; ++i)
        if (button == navButtons[(size_t)i].get())
        {
            // The quick button keeps the current code's low bits under bit 7; the others pass
            // their index as the code.
            show_page(i == 0 ? (pageCode | 0x80) : i);
            return;
        }
}

void left_panel::mouseDoubleClick(const juce::MouseEvent& e)
{
    // Only double-clicks on the status strip count: the right button opens the device manager, the
    // left the sound settings.
    if (e.eventComponent != &statusStrip) return;
    if (e.mods.isRightButtonDown())
        platform::open_device_manager();
    else if (e.mods.isLeftButtonDown())
        platform::open_sound_settings();
}
