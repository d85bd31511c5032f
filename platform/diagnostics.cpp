/*
 * Writes printf-formatted diagnostic lines to standard output, but only while RX40_LOG is set to
 * something other than empty or 0.
 */
#include "platform/diagnostics.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace diagnostics
{
bool enabled()
{
    // The variable is read once, on the first call; changing RX40_LOG later has no effect.
    static const bool on = []
    {
        const char* value = std::getenv("RX40_LOG");
        return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
    }();
    return on;
}

void log(const char* format, ...)
{
    if (!enabled()) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // A longer message is cut off at 1023 bytes.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::printf("%s\n", line);
}
} // namespace diagnostics
