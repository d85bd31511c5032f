#pragma once
#include "device/device_link_listener.h"
#include "device/hard_panel.h"
#include "device/sound_controls.h"
#include "pages/sound_section.h"
#include "pages/tavri_about_set.h"
#include "pages/tavri_eq3_set.h"
#include "pages/tavri_led_set.h"
#include "pages/wireless_section.h"
#include "presets/tavri_zdy_set.h"
#include "recorder/rec_panel.h"
#include "skin/skin_controls.h"
#include "soundboard/special_voice_panel.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The main control page: connection display, the sound controls, the wireless section and the
// navigation between the six pages of the content area. Its pages show the engines it is given,
// which outlive it.
class left_panel : public juce::Component,
                   public device_link_listener,
                   public juce::Button::Listener,
                   public juce::Timer,
                   private ::device_link::listener
{
  public:
    left_panel(sound_controls& sound, preset_library& library, enum_panel& board);
    ~left_panel() override;

    enum page
    {
        quick_page = 128,
        recorder_page = 1,
        light_page = 2,
        eq_page = 3,
        library_page = 4,
        info_page = 5
    };

    void handleMessage(const juce::Message& message) override;
    void on_device_connecting() override;
    void on_device_connected() override;
    void on_device_lost() override;
    void paint(juce::Graphics& g) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;

    void show_page(int code);
    void set_controls_enabled(bool enabled);
    // Every page shows the record, as after a device report.
    void refresh_from_record();
    void show_battery(const juce::String& level);
    // 1 wired (KQ3, KQ3X), 2 wireless (LN7, LN5), else 0; exact names.
    static int model_kind();

    // For tests and the screenshot tool.
    // The content pages are made when first shown (or asked for here).
    hard_panel& device_link() { return *hardPanel; }
    tavri_about_set& info() { return made(aboutPage, info_page); }
    tavri_eq3_set& eq() { return made(eqPage, eq_page); }
    tavri_led_set& light() { return made(ledPage, light_page); }
    tavri_zdy_set& library() { return made(zdyPage, library_page); }
    special_voice_panel& sound_board() { return *soundPage; }
    recPanel& recorder() { return made(recPage, recorder_page).recorder(); }
    int page_code() const { return pageCode; }
    skin_picture& strip() { return statusStrip; }
    skin_picture& picture() { return devicePicture; }
    skin_toggle& battery() { return batteryIcon; }
    int battery_look() const { return batteryLevel; }
    skin_toggle& nav_button(int index) { return *navButtons[(size_t)index]; }
    sound_section& sound() { return soundSection; }
    wireless_section& wireless() { return wirelessSection; }
    juce::Slider& volume_slider(int channel) { return soundSection.volume_slider(channel); }
    juce::Label& volume_label(int channel) { return soundSection.volume_label(channel); }
    skin_toggle& mute(int channel) { return soundSection.mute(channel); }
    bool muted(int channel) const { return soundModel.muted(channel); }
    int volume_memory(int channel) const { return soundModel.memory(channel + 1); }
    skin_toggle& switch_on(int index) { return soundSection.switch_on(index); }
    skin_toggle& switch_off(int index) { return soundSection.switch_off(index); }
    skin_toggle& ducking_switch() { return soundSection.ducking_switch(); }
    skin_toggle& ducking_level(int index) { return soundSection.ducking_level(index); }
    skin_toggle& denoise_switch() { return soundSection.denoise_switch(); }
    skin_toggle& denoise_kind(int index) { return soundSection.denoise_kind(index); }
    skin_toggle& head_on() { return wirelessSection.head_on(); }
    skin_toggle& head_off() { return wirelessSection.head_off(); }
    skin_push& head_pair() { return wirelessSection.head_pair(); }
    skin_push& receiver_pair() { return wirelessSection.receiver_pair(); }
    skin_picture& head_image() { return wirelessSection.head_image(); }
    skin_picture& receiver_image() { return wirelessSection.receiver_image(); }

  private:
    // Makes content page CODE (1-5), placed and showing what is now; nothing when it exists.
    void make_page(int code);
    template <typename Page> Page& made(std::unique_ptr<Page>& page, int code)
    {
        make_page(code);
        return *page;
    }
    // A change made anywhere (a page, a command, a key): every page shows it.
    void device_event_happened(const device_event& event) override;
    void show_link(const ui_para& record);
    // The library page's device controls (for wired units only), now or when it is made.
    void set_library_controls_enabled(bool enabled);
    void redraw_info();
    void show_strip(const juce::String& subPath) { statusStrip.show(subPath); }

    sound_controls& soundModel;
    ::device_link& link;
    std::array<std::unique_ptr<skin_toggle>, 6> navButtons;
    skin_picture statusStrip, devicePicture;
    skin_toggle batteryIcon;
    int batteryLevel = 1;
    sound_section soundSection;
    wireless_section wirelessSection;

    preset_library& presetLibrary;
    bool controlsEnabled = false, libraryControlsEnabled = true;
    uint8_t pageCode = 128;
    int animFrame = 0;

    std::unique_ptr<hard_panel> hardPanel;
    std::unique_ptr<tavri_eq3_set> eqPage;
    std::unique_ptr<tavri_led_set> ledPage;
    std::unique_ptr<tavri_zdy_set> zdyPage;
    std::unique_ptr<record_panel> recPage;
    std::unique_ptr<tavri_about_set> aboutPage;
    std::unique_ptr<special_voice_panel> soundPage;
    std::array<juce::Component*, 6> pages{}; // by code: 0 the quick page, 1-5 the others
};
