/*
 * Turns the device library's callbacks into typed device events on the message thread and keeps
 * the record, connection state and device information those events update. The library's callback
 * only posts a "hid_callback" command to the single registered link. handleMessage passes that
 * command to handle_event, which queues the codes so that dispatch_event runs them one at a time,
 * reads from the library and calls tell. Edits made through change go to the record store, whose
 * send step calls SendUIPara.
 */
#include "device/device_link.h"
#include "device/connected_model.h"
#include "device/device_info.h"
#include "device/my_message.h"
#include "platform/diagnostics.h"
#include <cstring>
#include <mutex>

namespace
{
// The library may call back before the constructor returns and keeps calling after the
// destructor; the callback only posts to the link registered here, under this mutex.
std::mutex& event_target_mutex()
{
    static std::mutex m;
    return m;
}
// The one link the callbacks post to: set in the constructor, cleared in the destructor only while
// it still points at that link.
device_link*& event_target()
{
    static device_link* target = nullptr;
    return target;
}

// Indexed by mode 0-5; mode_name clamps its argument into that range.
const char* const modeNames[6] = {"Preset", "game", "Broadcast", "Conference", "sing", "Custom"};
} // namespace

device_link::device_link(const devbridge_api& library)
    : api(library), libraryProblem(library.load_problem),
      store(
          [this](ui_para& record)
          {
              // The store's send step: nothing is sent without SendUIPara, and the library's
              // result is only logged.
              if (api.SendUIPara == nullptr) return;
              const int result = api.SendUIPara(record.bytes());
              diagnostics::log("%d", result);
          })
{
    {
        // Registered before initHIDCtrl, because the library may call back during that call.
        std::lock_guard<std::mutex> lock(event_target_mutex());
        event_target() = this;
    }
    if (api.initHIDCtrl != nullptr) api.initHIDCtrl(&device_link::event_callback);
}

device_link::~device_link()
{
    std::lock_guard<std::mutex> lock(event_target_mutex());
    // Clears the target only if no newer link has replaced it, so destroying an older link does
    // not cut off a newer one.
    if (event_target() == this) event_target() = nullptr;
}

void device_link::event_callback(int value)
{
    // Only the low byte counts, read as signed: 0x1FF gives -1 and 0x103 gives 3.
    const int code = (int)(int8_t)(value & 0xff);
    std::lock_guard<std::mutex> lock(event_target_mutex());
    // The post is made while the mutex is held, so the destructor cannot clear the target in the
    // middle of it.
    if (auto* target = event_target()) post_command(*target, "hid_callback", juce::String(code));
}

void device_link::library_notice(const juce::String& text)
{
    // With no message manager, the notice is dropped.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr) return;
    juce::MessageManager::callAsync(
        [text]
        {
            device_link* target;
            {
                // The target is looked up when the message runs, not when it was posted.
                std::lock_guard<std::mutex> lock(event_target_mutex());
                target = event_target();
            }
            if (target != nullptr) target->tell(device_event::library_problem, 0, text);
        });
}

void device_link::handleMessage(const juce::Message& message)
{
    const auto* m = dynamic_cast<const my_message*>(&message);
    // Any other message or command word is ignored.
    if (m == nullptr || m->command != "hid_callback") return;
    handle_event(m->argument.getIntValue());
}

void device_link::tell(device_event::kind what, int level, const juce::String& text)
{
    // A library problem is kept until a connected event clears it, so problem() reports the last
    // one.
    if (what == device_event::library_problem) libraryProblem = text;
    if (what == device_event::connected) libraryProblem.clear();
    const device_event event{what, level, text};
    listeners.call([&event](listener& l) { l.device_event_happened(event); });
}

bool device_link::change(const std::function<void(ui_para&)>& edit)
{
    // No edited event when the edit changed no byte.
    if (!store.change(edit)) return false;
    tell(device_event::edited);
    return true;
}

bool device_link::choose_mode(int m)
{
    // Returns false without a transaction for a mode out of range or the one already set:
    // choose_mode(6) or the current mode does nothing.
    if (m < 0 || m > 5 || m == record().mode) return false;
    return change([m](ui_para& p) { p.mode = (uint8_t)m; });
}

const char* device_link::mode_name(int m)
{
    return modeNames[juce::jlimit(0, 5, m)];
}

void device_link::handle_event(int code)
{
    // Listeners' prompts run modal loops, which deliver further device events: those wait here
    // and run in order after the prompt closes, so one prompt is shown at a time.
    pendingEvents.push_back(code);
    // A nested call only adds its code to the queue, and the outer loop runs it.
    if (handlingEvent) return;
    handlingEvent = true;
    while (!pendingEvents.empty())
    {
        const int next = pendingEvents.front();
        pendingEvents.pop_front();
        dispatch_event(next);
    }
    handlingEvent = false;
}

// The update information is asked for as the device expects; the panel shows none of it.
void device_link::read_update_info()
{
    if (api.getUpdateInfo == nullptr) return;
    int value = 0;
    std::array<uint8_t, 20> first{}, second{};
    std::vector<uint8_t> third(1024);
    // The buffers are filled and then discarded; only the call matters.
    api.getUpdateInfo(&value, first.data(), second.data(), third.data());
}

void device_link::dispatch_event(int code)
{
    diagnostics::log("handleMessage[%d]", code);
    // A reference to the store's record, so the library reads below write straight into it.
    auto& para = store.record();
    switch (code)
    {
    case 1:
        deviceInfo.fill(0);
        linkedInfo.fill(0);
        // When the device is lost, both information blocks and the whole record are zeroed and the
        // model returns to "KQ".
        std::memset(para.bytes(), 0, ui_para::size);
        set_connected_model("KQ");
        state = not_connected;
        tell(device_event::lost);
        break;
    case 2:
        state = connected;
        // Without getDeviceInfo, the model keeps its previous value.
        if (api.getDeviceInfo != nullptr)
        {
            api.getDeviceInfo(deviceInfo.data());
            set_connected_model(device_info_text(deviceInfo.data(), device_info_field::model));
        }
        tell(device_event::connected);
        tell(device_event::information);
        break;
    case 3:
        if (api.getUIPara == nullptr) break;
        api.getUIPara(para.bytes());
        tell(device_event::new_para);
        // A record that arrives while connecting completes the connection, so connected is told
        // after new_para.
        if (state == connecting)
        {
            state = connected;
            tell(device_event::connected);
        }
        break;
    case 4:
        if (api.getUIPara == nullptr) break;
        api.getUIPara(para.bytes());
        tell(device_event::battery, battery_level(para.batteryVoltage));
        break;
    case 5:
        read_update_info();
        break;
    case 6:
        if (api.getUpdateInfo == nullptr) break;
        read_update_info();
        // Read before it is told, so what listens sees the record as it now is (the window's
        // message is posted, and comes after either way).
        if (api.getUIPara != nullptr) api.getUIPara(para.bytes());
        tell(device_event::update_info);
        break;
    case 7:
        // Ignored unless not connected, so repeated 7s give one connecting event.
        if (state != not_connected) break;
        state = connecting;
        tell(device_event::connecting);
        break;
    case 10:
        tell(device_event::timed_out);
        break;
    case 15:
        if (api.getConDeviceInfo == nullptr) break;
        api.getConDeviceInfo(linkedInfo.data());
        tell(device_event::new_connect);
        break;
    case 16:
        if (api.getUIPara == nullptr) break;
        api.getUIPara(para.bytes());
        // A linkState of 0 puts the state back to connecting, even from connected.
        if (para.linkState == 0) state = connecting;
        tell(device_event::new_connect);
        break;
    default:
        break;
    }
}
