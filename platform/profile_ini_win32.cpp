// Reads go through the system's profile API; writes are ours (profile_ini.cpp), as the API
// rewrites the file in place and a full disk would leave it cut.
#include "platform/profile_ini.h"
#include <windows.h>

namespace platform
{
int get_private_profile_int(const juce::String& section, const juce::String& key, int defaultValue,
                            const juce::File& file)
{
    return (int)GetPrivateProfileIntW(section.toWideCharPointer(), key.toWideCharPointer(), defaultValue,
                                      file.getFullPathName().toWideCharPointer());
}

juce::String get_private_profile_string(const juce::String& section, const juce::String& key,
                                        const juce::String& defaultValue, const juce::File& file)
{
    std::wstring buffer(4096, L'\0');
    const DWORD length = GetPrivateProfileStringW(
        section.toWideCharPointer(), key.toWideCharPointer(), defaultValue.toWideCharPointer(), buffer.data(),
        (DWORD)buffer.size(), file.getFullPathName().toWideCharPointer());
    buffer.resize(length);
    return juce::String(buffer.c_str());
}
} // namespace platform
