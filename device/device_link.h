#pragma once
#include "device/devbridge_api.h"
#include "device/ui_para.h"
#include "platform/listener_list.h"
#include <array>
#include <deque>
#include <juce_events/juce_events.h>

// What the device told, decoded from its event code: the only thing listeners of the device
// link see.
struct device_event
{
    enum kind
    {
        connecting,      // event 7 while not connected
        connected,       // event 2, or the first record while connecting
        information,     // event 2, after `connected`: the device's information was read
        lost,            // event 1: the record and the information are zero
        new_para,        // event 3: a new record
        new_connect,     // events 15 and 16: the link or the linked unit changed
        battery,         // event 4: level in `level`
        update_info,     // event 6: the update information arrived
        timed_out,       // event 10: the device stopped answering
        library_problem, // the library tells why no device can come (text in `text`)
        edited           // a change transaction stored and sent a new record
    };
    kind what;
    int level = 0;
    juce::String text;
};

// The device link's work, with no component: binds the device library, turns its events into
// typed events on the message thread, keeps the record with its change transaction, the
// connection state and the device information.
class device_link : public juce::MessageListener
{
  public:
    enum connection
    {
        not_connected = 0,
        connecting = 1,
        connected = 2
    };
    static constexpr int info_size = 250;

    struct listener
    {
        virtual ~listener() = default;
        virtual void device_event_happened(const device_event& event) = 0;
    };

    explicit device_link(const devbridge_api& api = devbridge_api::process_binding());
    ~device_link() override;
    device_link(const device_link&) = delete;
    device_link& operator=(const device_link&) = delete;

    void add_listener(listener* l) { listeners.add(l); }
    void remove_listener(listener* l) { listeners.remove(l); }

    // One device event by its code, on the message thread. Events that come while a listener
    // shows a prompt (a modal loop) wait and run in order after it.
    void handle_event(int code);
    void handleMessage(const juce::Message& message) override;

    const ui_para& record() const { return store.record(); }
    // Direct access for the shutdown sends, which take no lock.
    ui_para& raw_record() { return store.record(); }
    // The change transaction: EDIT changes a scratch copy; the record is stored and sent only
    // when a byte differs. True when it was sent.
    bool change(const std::function<void(ui_para&)>& edit);
    void send() { store.send(); }
    // Effect mode M (0-5): one change transaction; nothing when above 5 or current.
    bool choose_mode(int m);
    // Effect mode M's name (0-5), which is also its image folder.
    static const char* mode_name(int m);

    int connection_state() const { return state; }
    bool is_connected() const { return state == connected; }
    const devbridge_api& library() const { return api; }
    // Why no device can come, as the library last told it (or why it did not load); empty
    // once a device connects.
    const juce::String& problem() const { return libraryProblem; }
    const uint8_t* device_info() const { return deviceInfo.data(); }
    const uint8_t* linked_device_info() const { return linkedInfo.data(); }

    // The callback registered with the library: posts "hid_callback" to the live device link.
    static void event_callback(int value);
    // A problem the library tells of, from any thread: a library_problem event on the message
    // thread.
    static void library_notice(const juce::String& text);

  private:
    void dispatch_event(int code);
    void read_update_info();
    void tell(device_event::kind what, int level = 0, const juce::String& text = {});

    const devbridge_api api; // a copy: the binding outlives nothing it was given
    juce::String libraryProblem;
    ui_para_store store;
    std::array<uint8_t, info_size> deviceInfo{}, linkedInfo{};
    int state = not_connected;
    std::deque<int> pendingEvents;
    bool handlingEvent = false;
    listener_list<listener> listeners;
};
