/*
 * Binds the device control library's entry points by name and builds the texts that tell the user
 * why the library cannot be used. bind loads the file, fills each function pointer (null when
 * absent), and records a load_problem for a wrong width or a missing initHIDCtrl. It registers
 * library_notice before anything starts the library. process_binding keeps one such binding for
 * the process. Notices from the library go through notice_message, the log and
 * device_link::library_notice to reach the message thread.
 */
#include "device/devbridge_api.h"
#include "device/device_link.h"
#include "platform/diagnostics.h"
#include "platform/dynamic_library.h"
#include "platform/program_folder.h"
#include "platform/ui_language.h"

namespace
{
template <typename Fn> void look_up(platform::library_handle lib, const char* name, Fn& fn)
{
    // Casts whatever get_proc_address returns to the member's pointer type; a name that is not
    // found leaves the member null.
    fn = reinterpret_cast<Fn>(platform::get_proc_address(lib, name));
}

// From any thread of the library: the device link tells it on the message thread.
void library_notice(int code, const char* detail)
{
    // A null detail becomes an empty string, so notice_message always gets a valid String.
    const auto text =
        devbridge_api::notice_message(code, juce::String::fromUTF8(detail != nullptr ? detail : ""));
    diagnostics::log("devbridge notice: %s", text.toRawUTF8());
    device_link::library_notice(text);
}
} // namespace

juce::String devbridge_api::notice_message(int code, const juce::String& detail)
{
    using platform::tr;
    // Codes 1, 2, 3 and 5 have their own texts; any other code falls to the default, which appends
    // the library's detail. Only code 3 puts the detail on a line of its own.
    switch (code)
    {
    case 1:
        return tr("厂商的设备库 devbridge.dll 需要 Wine，但本机没有安装。请安装：sudo apt install wine",
                  "The maker's device library devbridge.dll needs Wine, which is not installed. Install "
                  "it: sudo apt install wine");
    case 2:
        return tr("设备库 devbridge.dll 是 32 位的，需要 32 位的 Wine。请安装 wine32：sudo dpkg "
                  "--add-architecture i386 && sudo apt update && sudo apt install wine32",
                  "The device library devbridge.dll is 32-bit and needs 32-bit Wine. Install wine32: sudo "
                  "dpkg --add-architecture i386 && sudo apt update && sudo apt install wine32");
    case 3:
        return tr("缺少 Wine 桥接程序，请重新安装控制面板。",
                  "The Wine bridge program is missing: reinstall the panel.") +
               "\n" + detail;
    case 5:
        return tr("devbridge.dll 不是厂商的设备库，它缺少这些入口：",
                  "devbridge.dll is not the maker's device library: it lacks the entry points ") +
               detail;
    default:
        return tr("设备库 devbridge.dll 无法通过 Wine 运行：",
                  "The device library devbridge.dll could not run through Wine: ") +
               detail;
    }
}

juce::String devbridge_api::missing_entries() const
{
    // One pair for each of the nine required entry points, in a fixed order that the message
    // keeps; devbridgeDescribe and devbridgeSetNotice are not checked.
    const std::pair<const char*, bool> entries[] = {{"initHIDCtrl", initHIDCtrl != nullptr},
                                                    {"SendUIPara", SendUIPara != nullptr},
                                                    {"getUIPara", getUIPara != nullptr},
                                                    {"getDeviceInfo", getDeviceInfo != nullptr},
                                                    {"getConDeviceInfo", getConDeviceInfo != nullptr},
                                                    {"getUpdateInfo", getUpdateInfo != nullptr},
                                                    {"SendUIParaP12MIC", SendUIParaP12MIC != nullptr},
                                                    {"SendUIParaP12Setting", SendUIParaP12Setting != nullptr},
                                                    {"SetEnv", SetEnv != nullptr}};
    juce::StringArray missing;
    for (const auto& [name, bound] : entries)
        if (!bound) missing.add(name);
    // Empty when every entry point is bound; a library missing only SetEnv gives "SetEnv".
    return missing.joinIntoString(", ");
}

juce::String devbridge_api::in_use() const
{
    // A default File marks a failed load, because bind sets library only after load_library
    // succeeds.
    if (library == juce::File()) return "none";
    // A zeroed buffer whose size is passed to the library; its text is used only when the call
    // returns 0, otherwise the path is returned.
    char text[600] = {};
    if (devbridgeDescribe != nullptr && devbridgeDescribe(text, (int)sizeof(text)) == 0)
        return juce::String::fromUTF8(text);
    return library.getFullPathName();
}

juce::String devbridge_api::width_message(int libraryBits, int panelBits)
{
    const juce::String lib(libraryBits), panel(panelBits);
    if (libraryBits == 0) // not a library of either width we know
        return platform::tr(
            "设备库 devbridge.dll 无法加载：它不是本控制面板能使用的库。",
            "The device library devbridge.dll cannot be loaded: it is not a library this control "
            "panel can use.");
    // The English text is built directly and the Chinese one from UTF-8 pieces; 32 and 64 say the
    // library is 32-bit, the panel 64-bit, and ask for the 32-bit panel.
    return platform::ui_is_english()
               ? "The device library devbridge.dll is " + lib + "-bit, but this control panel is " + panel +
                     "-bit. Please install the " + lib + "-bit control panel."
               : juce::String(juce::CharPointer_UTF8("设备库 devbridge.dll 是 ")) + lib +
                     juce::String(juce::CharPointer_UTF8(" 位的，而本控制面板是 ")) + panel +
                     juce::String(juce::CharPointer_UTF8(" 位的。请安装 ")) + lib +
                     juce::String(juce::CharPointer_UTF8(" 位的控制面板。"));
}

devbridge_api devbridge_api::bind(const juce::File& library)
{
    devbridge_api api;
    auto lib = platform::load_library(library);
    // On failure, library stays a default File and every pointer stays null. load_problem is set
    // only when the loader reports a bad executable format, so other load failures leave it empty.
    if (lib == nullptr)
    {
        diagnostics::log("devbridge: cannot load %s", library.getFullPathName().toRawUTF8());
        if (platform::last_load_error() == platform::error_bad_exe_format)
            api.load_problem = width_message(platform::library_bits(library), platform::process_bits());
        return api;
    }
    look_up(lib, "initHIDCtrl", api.initHIDCtrl);
    look_up(lib, "SendUIPara", api.SendUIPara);
    look_up(lib, "getUIPara", api.getUIPara);
    look_up(lib, "getDeviceInfo", api.getDeviceInfo);
    look_up(lib, "getConDeviceInfo", api.getConDeviceInfo);
    look_up(lib, "getUpdateInfo", api.getUpdateInfo);
    look_up(lib, "SendUIParaP12MIC", api.SendUIParaP12MIC);
    look_up(lib, "SendUIParaP12Setting", api.SendUIParaP12Setting);
    look_up(lib, "SetEnv", api.SetEnv);
    look_up(lib, "devbridgeDescribe", api.devbridgeDescribe);
    look_up(lib, "devbridgeSetNotice", api.devbridgeSetNotice);
    api.library = library;
    // Without the callback's registration no device ever shows: another library under the name.
    // One that lacks only some of the others works without them, as the maker's may.
    if (api.initHIDCtrl == nullptr) api.load_problem = notice_message(5, api.missing_entries());
    // Before the callback's registration, which starts the library's work.
    if (api.devbridgeSetNotice != nullptr) api.devbridgeSetNotice(&library_notice);
    return api;
}

const devbridge_api& devbridge_api::process_binding()
{
#if JUCE_WINDOWS
    // A function-local static: bound on the first call, initialized once even when several threads
    // make that call, and never bound again.
    static const devbridge_api api = bind(platform::program_file("devbridge.dll"));
#else
    static const devbridge_api api = bind(platform::program_file("devbridge.so"));
#endif
    return api;
}
