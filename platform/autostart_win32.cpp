/*
 * Windows side of the autostart entry: a string value in the current user's Run key holding the
 * quoted program path and --hidden. The entry is on only when that value exists as a string and
 * the StartupApproved value of the same name does not have an odd first byte. Both setting and
 * clearing also delete the StartupApproved value, and succeed only if that deletion works or finds
 * nothing.
 */
#include "platform/autostart.h"
#include <windows.h>

namespace platform
{
namespace
{
const wchar_t* const runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where the task manager's start-up list keeps an entry switched off (first byte odd).
const wchar_t* const approvedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const wchar_t* const valueName = L"rx40panel";
} // namespace

juce::String autostart_place()
{
    return "HKEY_CURRENT_USER\\" + juce::String(runKey) + "\\" + juce::String(valueName);
}

juce::String autostart_command(const juce::File& program)
{
    return "\"" + program.getFullPathName() + "\" --hidden";
}

bool autostart_on()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, runKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    // Only string types count; a value of another type reads as off.
    const bool there = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
                       (type == REG_SZ || type == REG_EXPAND_SZ);
    RegCloseKey(key);
    if (!there) return false;
    BYTE approved[12] = {};
    DWORD approvedSize = sizeof(approved);
    // A missing or unreadable StartupApproved value leaves the entry on; only a present value with
    // its low bit set turns it off.
    if (RegGetValueW(HKEY_CURRENT_USER, approvedKey, valueName, RRF_RT_REG_BINARY, nullptr, approved,
                     &approvedSize) == ERROR_SUCCESS &&
        approvedSize > 0 && (approved[0] & 1) != 0)
        return false;
    return true;
}

bool set_autostart(bool on, const juce::File& program)
{
    // A switch in the task manager's list would keep a new entry off: it goes either way.
    const auto approvedGone = []
    {
        const auto status = RegDeleteKeyValueW(HKEY_CURRENT_USER, approvedKey, valueName);
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    };
    if (!on)
    {
        const auto status = RegDeleteKeyValueW(HKEY_CURRENT_USER, runKey, valueName);
        return (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) && approvedGone();
    }
    HKEY key = nullptr;
    // Creating the key covers a profile where Run does not exist yet; an existing key is simply
    // opened.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, runKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const auto command = autostart_command(program);
    const auto* text = command.toWideCharPointer();
    // The size includes the terminating null, as REG_SZ data expects.
    const auto bytes = (DWORD)((wcslen(text) + 1) * sizeof(wchar_t));
    const bool ok = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) ==
                    ERROR_SUCCESS;
    RegCloseKey(key);
    return ok && approvedGone();
}
} // namespace platform
