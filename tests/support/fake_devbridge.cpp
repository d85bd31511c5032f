/*
 * Implements the fake device library. Free functions with the library's signatures record into, or
 * serve from, one shared fake_devbridge. api_with hands out a devbridge_api with only the named
 * entry points set. connect fills the device information, fires events through the stored callback
 * and drains the message loop. pump_messages drains posted messages with a bounded wait.
 */
#include "tests/support/fake_devbridge.h"
#include <atomic>
#include <cstring>
#include <memory>

namespace
{
// Made once and never replaced. reset assigns into it, so references from instance() stay valid
// across tests.
fake_devbridge* current = new fake_devbridge;

int fake_init(hid_event_callback cb)
{
    current->initCalls++;
    current->callback = cb;
    return 0;
}
int fake_send(unsigned char* p)
{
    std::array<uint8_t, 27> r;
    // Copies exactly 27 bytes, so the caller's buffer must hold that many.
    std::memcpy(r.data(), p, 27);
    current->sent.push_back(r);
    return 0;
}
int fake_get(unsigned char* p)
{
    std::memcpy(p, current->device.data(), 27);
    return 0;
}
int fake_info(unsigned char* p)
{
    std::memcpy(p, current->info.data(), 250);
    return 0;
}
int fake_linked(unsigned char* p)
{
    std::memcpy(p, current->linkedInfo.data(), 250);
    return 0;
}
// Writes fixed values and records nothing in current.
int fake_update(int* v, unsigned char* a, unsigned char* b, unsigned char*)
{
    *v = 7;
    a[0] = b[0] = 'u';
    return 0;
}
int fake_mic(unsigned char* p)
{
    current->blocks.emplace_back("P12MIC", std::vector<uint8_t>(p, p + 26));
    return 0;
}
int fake_setting(unsigned char* p)
{
    current->blocks.emplace_back("P12Setting", std::vector<uint8_t>(p, p + 98));
    return 0;
}
int fake_env(int a, int b)
{
    current->envCalls.emplace_back(a, b);
    return 0;
}
} // namespace

fake_devbridge& fake_devbridge::instance()
{
    return *current;
}
void fake_devbridge::connect(const char* model, const std::array<uint8_t, 27>& record)
{
    // Zeroed first, so the texts written into it are followed by zero bytes. The model goes at
    // offset 50.
    std::memset(info.data(), 0, info.size());
    std::memcpy(info.data(), "Tavri", 5);
    std::memcpy(info.data() + 50, model, std::strlen(model));
    device = record;
    // Needs fake_init to have run first, since that is where callback is stored.
    for (int code : {7, 2, 3})
        callback(code);
    pump_messages();
    // Cleared after the pump, so anything the link sent while connecting is dropped.
    sent.clear();
}

void fake_devbridge::reset()
{
    *current = fake_devbridge{};
}

devbridge_api fake_devbridge::api() const
{
    return api_with(
        "initHIDCtrl SendUIPara getUIPara getDeviceInfo getConDeviceInfo getUpdateInfo SendUIParaP12MIC "
        "SendUIParaP12Setting SetEnv");
}

devbridge_api fake_devbridge::api_with(const juce::String& names) const
{
    juce::StringArray n;
    // Split on spaces and matched whole, so "SendUIPara" does not also enable "SendUIParaP12MIC".
    n.addTokens(names, " ", "");
    devbridge_api a;
    if (n.contains("initHIDCtrl")) a.initHIDCtrl = fake_init;
    if (n.contains("SendUIPara")) a.SendUIPara = fake_send;
    if (n.contains("getUIPara")) a.getUIPara = fake_get;
    if (n.contains("getDeviceInfo")) a.getDeviceInfo = fake_info;
    if (n.contains("getConDeviceInfo")) a.getConDeviceInfo = fake_linked;
    if (n.contains("getUpdateInfo")) a.getUpdateInfo = fake_update;
    if (n.contains("SendUIParaP12MIC")) a.SendUIParaP12MIC = fake_mic;
    if (n.contains("SendUIParaP12Setting")) a.SendUIParaP12Setting = fake_setting;
    if (n.contains("SetEnv")) a.SetEnv = fake_env;
    return a;
}

void pump_messages(int milliseconds)
{
    auto* mm = juce::MessageManager::getInstance();
    mm->runDispatchLoopUntil(milliseconds);
    // A loaded machine (a sanitizer build on a busy runner) may not get through the queue in
    // that time: run on until a marker posted behind what waits comes back, a few rounds for
    // messages whose handling posts others. Bounded, so a test still ends.
    for (int round = 0; round < 4; ++round)
    {
        // Shared so the flag stays alive if the loop gives up before the posted call runs.
        auto back = std::make_shared<std::atomic<bool>>(false);
        juce::MessageManager::callAsync([back] { *back = true; });
        for (int i = 0; i < 10000 && !*back; ++i)
            mm->runDispatchLoopUntil(1);
    }
}
