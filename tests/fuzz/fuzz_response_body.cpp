// A whole response as a server could send it, with a small cap so the limit is reached too.
#include "presets/https_client.h"
#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string response((const char*)data, size);
    const auto body = response_body(response, 1u << 16);
    // Decoded bodies stop at the cap; plain ones are never longer than the response.
    if (body && body->size() > std::max<size_t>(1u << 16, size)) __builtin_trap();
    return 0;
}
