#pragma once
#include <cstdarg>

// Diagnostic lines: one line each on standard output, never shown to the user. The one place
// they go through, so they can be switched off (RX40_LOG=0) or redirected later.
namespace diagnostics
{
bool enabled();
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void log(const char* format, ...);
} // namespace diagnostics
