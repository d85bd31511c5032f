// rx40-bridge.exe: runs the maker's device library for the Linux panel under Wine. It loads
// the devbridge.dll named on its command line, registers its own event callback, then answers
// call frames from standard input with answer frames on standard output; the library's events
// go out as event frames from whatever thread it calls back on. It ends when its input ends
// (the panel has gone).
#include "bridge_protocol.h"
#include <cstdio>
#include <windows.h>

namespace
{
HANDLE out = INVALID_HANDLE_VALUE;
CRITICAL_SECTION outLock; // one frame at a time: answers and events come from different threads

void send(const std::vector<uint8_t>& frame)
{
    EnterCriticalSection(&outLock);
    size_t done = 0;
    while (done < frame.size())
    {
        DWORD wrote = 0;
        if (!WriteFile(out, frame.data() + done, (DWORD)(frame.size() - done), &wrote, nullptr) || wrote == 0)
            ExitProcess(0); // the panel has gone
        done += wrote;
    }
    LeaveCriticalSection(&outLock);
}

bool read_all(HANDLE in, uint8_t* p, size_t n)
{
    while (n > 0)
    {
        DWORD got = 0;
        if (!ReadFile(in, p, (DWORD)n, &got, nullptr) || got == 0) return false;
        p += got;
        n -= got;
    }
    return true;
}

void __cdecl on_event(int code)
{
    send(bridge::event(code));
}

using callback_type = void(__cdecl*)(int);
using init_fn = int(__cdecl*)(callback_type);
using buffer_fn = int(__cdecl*)(unsigned char*);
using update_fn = int(__cdecl*)(int*, unsigned char*, unsigned char*, unsigned char*);
using env_fn = int(__cdecl*)(int, int);

FARPROC entries[bridge::entry_count] = {};

// Through void (*)(), which any function pointer may be cast to and from.
template <typename F> F as(FARPROC f)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(f));
}

int run_call(const bridge::parsed& c, uint8_t* buffer)
{
    const FARPROC f = entries[c.entry];
    if (f == nullptr) return -1;
    switch (c.entry)
    {
    case bridge::SetEnv:
        return as<env_fn>(f)(c.a, c.b);
    case bridge::getUpdateInfo:
    {
        int value = 0;
        std::memcpy(&value, buffer, 4);
        const int r = as<update_fn>(f)(&value, buffer + 4, buffer + 24, buffer + 44);
        std::memcpy(buffer, &value, 4);
        return r;
    }
    case bridge::initHIDCtrl:
        return 0; // registered once, at the start
    default:
        return as<buffer_fn>(f)(buffer);
    }
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    InitializeCriticalSection(&outLock);
    out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (argc != 2)
    {
        send(bridge::failed("usage: rx40-bridge.exe PATH\\devbridge.dll"));
        return 2;
    }
    // The library may look for files of its own beside it.
    std::wstring folder = argv[1];
    if (const auto slash = folder.find_last_of(L"\\/"); slash != std::wstring::npos)
        SetCurrentDirectoryW(folder.substr(0, slash).c_str());
    const HMODULE library = LoadLibraryW(argv[1]);
    if (library == nullptr)
    {
        send(bridge::failed("cannot load the device library (error " + std::to_string(GetLastError()) + ")"));
        return 1;
    }
    uint32_t found = 0;
    for (int e = 0; e < bridge::entry_count; ++e)
        if ((entries[e] = GetProcAddress(library, bridge::entry_name(e))) != nullptr) found |= 1u << e;
    send(bridge::ready(found, (int32_t)(sizeof(void*) * 8)));
    if (entries[bridge::initHIDCtrl] != nullptr) as<init_fn>(entries[bridge::initHIDCtrl])(on_event);

    std::vector<uint8_t> body;
    for (;;)
    {
        uint8_t head[4];
        if (!read_all(in, head, 4)) break;
        const uint32_t n = bridge::get32(head);
        if (n == 0 || n > bridge::max_frame) break; // not the panel's stream
        body.resize(n);
        if (!read_all(in, body.data(), n)) break;
        bridge::parsed c;
        if (!bridge::parse(body.data(), n, c) || c.what != bridge::call_frame) break;
        std::vector<uint8_t> buffer(bridge::buffer_size(c.entry));
        std::copy(c.buffer.begin(), c.buffer.end(), buffer.begin());
        const int r = run_call(c, buffer.empty() ? nullptr : buffer.data());
        send(bridge::answer(c.entry, r, buffer.empty() ? nullptr : buffer.data()));
    }
    // The library's own threads end with the process.
    ExitProcess(0);
}
