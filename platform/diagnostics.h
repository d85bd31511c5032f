#pragma once
#include <cstdarg>

// Diagnostic lines: one line each on standard output, never shown to the user, and only when
// RX40_LOG is set (to anything but 0). The one place they go through.
namespace diagnostics
{
bool enabled();
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void log(const char* format, ...);
} // namespace diagnostics
