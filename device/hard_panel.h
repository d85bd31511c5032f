#pragma once
#include "device/device_link.h"
#include "device/device_link_listener.h"
#include "skin/mode_btn_lookfeel.h"
#include <array>
#include <juce_gui_basics/juce_gui_basics.h>

// The device link component: the quick page with the six effect mode buttons, and the one that
// tells the main page and the window what the device link's events mean for them. The work
// itself is the device link's.
class hard_panel : public juce::Component,
                   public juce::Button::Listener,
                   public juce::MessageListener,
                   private device_link::listener
{
  public:
    using connection = device_link::connection;
    static constexpr auto not_connected = device_link::not_connected;
    static constexpr auto connecting = device_link::connecting;
    static constexpr auto connected = device_link::connected;
    static constexpr int info_size = device_link::info_size;

    hard_panel(device_link& link, device_link_listener& parent);
    ~hard_panel() override;

    // "hid_callback": handed to the device link.
    void handleMessage(const juce::Message& message) override;
    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;

    void show_mode();
    static const char* mode_name(int m) { return device_link::mode_name(m); }
    // Mode M as the interface names it ("会议" / "Conference").
    static juce::String mode_title(int m);
    // A click on mode button M: one change transaction, nothing when M is above 5 or current.
    void choose_mode(int m);
    void handle_event(int code) { link.handle_event(code); }

    device_link& engine() { return link; }
    const ui_para& record() const { return link.record(); }
    bool change_ui_para(const std::function<void(ui_para&)>& edit) { return link.change(edit); }
    void send_ui_para() { link.send(); }
    int connection_state() const { return link.connection_state(); }
    const devbridge_api& library() const { return link.library(); }
    const uint8_t* device_info() const { return link.device_info(); }
    const uint8_t* linked_device_info() const { return link.linked_device_info(); }
    juce::ToggleButton& mode_button(int index) { return *modeButtons[(size_t)index]; }

  private:
    void device_event_happened(const device_event& event) override;
    void show_timeout_alert();
    void post_to_window(int command);

    device_link& link;
    device_link_listener& listener;
    std::array<mode_btn_lookfeel, 6> looks;
    std::array<std::unique_ptr<juce::ToggleButton>, 6> modeButtons;
};

// The process-wide device link component used by the other pages; null while none exists.
hard_panel* the_hard_panel();
void set_the_hard_panel(hard_panel* panel);
// Change transaction for pages that reach the device link through the process-wide pointer.
bool change_ui_para(const std::function<void(ui_para&)>& edit);
