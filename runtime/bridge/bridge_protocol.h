#pragma once
// The frames between the Linux device library and rx40-bridge.exe, which runs the maker's
// Windows library under Wine: over the bridge's standard input (calls) and output (answers,
// events). A frame is a 32-bit little-endian length, then that many bytes: a kind, then its
// fields, integers little-endian.
//   call    1, entry, a (i32), b (i32), the entry's buffer
//   answer  2, entry, result (i32), the entry's buffer as the library left it
//   event   3, code (i32)
//   ready   4, the entry points found (one bit each, by entry), the library's width (i32)
//   failed  5, what went wrong (UTF-8 text); the bridge ends after it
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bridge
{
enum entry : uint8_t
{
    initHIDCtrl,
    SendUIPara,
    getUIPara,
    getDeviceInfo,
    getConDeviceInfo,
    getUpdateInfo,
    SendUIParaP12MIC,
    SendUIParaP12Setting,
    SetEnv,
    entry_count
};

enum kind : uint8_t
{
    call_frame = 1,
    answer_frame,
    event_frame,
    ready_frame,
    failed_frame
};

inline const char* entry_name(int e)
{
    static const char* const names[] = {"initHIDCtrl",      "SendUIPara",           "getUIPara",
                                        "getDeviceInfo",    "getConDeviceInfo",     "getUpdateInfo",
                                        "SendUIParaP12MIC", "SendUIParaP12Setting", "SetEnv"};
    return e >= 0 && e < entry_count ? names[e] : "";
}

// The bytes each entry point's buffer holds (getUpdateInfo: its integer, then its three buffers).
inline size_t buffer_size(int e)
{
    switch (e)
    {
    case SendUIPara:
    case getUIPara:
        return 27;
    case getDeviceInfo:
    case getConDeviceInfo:
        return 250;
    case getUpdateInfo:
        return 4 + 20 + 20 + 1024;
    case SendUIParaP12MIC:
        return 26;
    case SendUIParaP12Setting:
        return 98;
    default:
        return 0;
    }
}

// No frame is longer: a longer length means the stream is not ours.
constexpr uint32_t max_frame = 4096;

inline void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}

inline uint32_t get32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A frame with its length in front.
inline std::vector<uint8_t> framed(const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out(4 + body.size());
    for (int i = 0; i < 4; ++i)
        out[(size_t)i] = (uint8_t)(body.size() >> (8 * i));
    if (!body.empty()) std::memcpy(out.data() + 4, body.data(), body.size());
    return out;
}

inline std::vector<uint8_t> call(int e, int32_t a, int32_t b, const uint8_t* buffer)
{
    std::vector<uint8_t> body{call_frame, (uint8_t)e};
    put32(body, (uint32_t)a);
    put32(body, (uint32_t)b);
    if (buffer != nullptr) body.insert(body.end(), buffer, buffer + buffer_size(e));
    return framed(body);
}

inline std::vector<uint8_t> answer(int e, int32_t result, const uint8_t* buffer)
{
    std::vector<uint8_t> body{answer_frame, (uint8_t)e};
    put32(body, (uint32_t)result);
    if (buffer != nullptr) body.insert(body.end(), buffer, buffer + buffer_size(e));
    return framed(body);
}

inline std::vector<uint8_t> event(int32_t code)
{
    std::vector<uint8_t> body{event_frame};
    put32(body, (uint32_t)code);
    return framed(body);
}

inline std::vector<uint8_t> ready(uint32_t found, int32_t bits)
{
    std::vector<uint8_t> body{ready_frame};
    put32(body, found);
    put32(body, (uint32_t)bits);
    return framed(body);
}

inline std::vector<uint8_t> failed(const std::string& text)
{
    std::vector<uint8_t> body{failed_frame};
    body.insert(body.end(), text.begin(), text.begin() + (long)std::min<size_t>(text.size(), max_frame - 1));
    return framed(body);
}

// A frame's body read back; false for one that is not well formed (its buffer is then empty).
struct parsed
{
    kind what{};
    int entry = -1;
    int32_t a = 0, b = 0;        // call: the arguments; answer: a is the result; event: a is the code
    uint32_t found = 0;          // ready
    std::vector<uint8_t> buffer; // call and answer: the entry's bytes; failed: the text
};

inline bool parse(const uint8_t* p, size_t n, parsed& out)
{
    out = parsed{};
    if (n < 1) return false;
    out.what = (kind)p[0];
    switch (p[0])
    {
    case call_frame:
    case answer_frame:
    {
        const size_t head = p[0] == call_frame ? 10 : 6;
        if (n < head || p[1] >= entry_count) return false;
        out.entry = p[1];
        out.a = (int32_t)get32(p + 2);
        if (p[0] == call_frame) out.b = (int32_t)get32(p + 6);
        const size_t size = buffer_size(out.entry);
        // A call without a buffer passes null, as SetEnv and initHIDCtrl take none.
        if (n != head + size && !(p[0] == call_frame && n == head)) return false;
        out.buffer.assign(p + head, p + n);
        return true;
    }
    case event_frame:
        if (n != 5) return false;
        out.a = (int32_t)get32(p + 1);
        return true;
    case ready_frame:
        if (n != 9) return false;
        out.found = get32(p + 1);
        out.a = (int32_t)get32(p + 5);
        return true;
    case failed_frame:
        out.buffer.assign(p + 1, p + n);
        return true;
    default:
        return false;
    }
}
} // namespace bridge
