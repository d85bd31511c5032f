#pragma once
// The maker's Windows device library driven from Linux: when devbridge.dll lies beside this
// library, every entry point goes as a frame to rx40-bridge.exe (or rx40-bridge32.exe for a
// 32-bit library) under Wine, and its events come back to the panel's callback from a thread
// of ours. A bridge that dies or stops answering is started again, after a pause that grows,
// and the panel sees the device lost and found.
#include <cstdint>
#include <string>

namespace wine_bridge
{
using callback_type = void (*)(int);
// CODE: 1 no wine, 2 no 32-bit wine, 3 no bridge program, 4 the bridge failed (DETAIL says how).
using notice_type = void (*)(int code, const char* detail);

// The library beside FOLDER's devbridge.so, or "" when there is none.
std::string library_in(const std::string& folder);
// 32 or 64 from the file's PE header; 0 when it is no Windows library of either width.
int library_bits(const std::string& path);

// Starts the bridge for LIBRARY (once; later calls only change the callback).
void start(const std::string& folder, const std::string& library, callback_type callback);
// One entry point's call, with its buffer (bridge::buffer_size bytes, or null); -1 when no
// bridge runs or none answers within the time-out.
int call(int entry, int32_t a, int32_t b, unsigned char* buffer);
// Told once of each problem that keeps the device away, from any thread.
void set_notice(notice_type notice);
std::string description();
} // namespace wine_bridge
