#pragma once
// The channel between rx40-devsim and the virtual device: a Unix socket at a path on Linux; on
// Windows a named pipe whose name is made from that same path, so both sides find it the same
// way ($RX40_DEVSIM_SOCKET, else devsim.sock beside the programs; on Linux, where the user cannot
// write there (an installed package), rx40-devsim.sock in the user's runtime folder).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace devsim
{
inline std::string pipe_name_for(const std::string& path)
{
    uint64_t h = 1469598103934665603ull; // FNV-1a, case-folded: Windows paths ignore case
    for (const char c : path)
    {
        const char folded = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : (c == '/' ? '\\' : c);
        h = (h ^ (unsigned char)folded) * 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "\\\\.\\pipe\\rx40-devsim-%016llx", (unsigned long long)h);
    return name;
}

#ifndef _WIN32
// The socket's path for programs in FOLDER.
inline std::string socket_path_in(const std::string& folder)
{
    if (access(folder.c_str(), W_OK) == 0) return folder + "/devsim.sock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime == '/' && access(runtime, W_OK) == 0)
        return std::string(runtime) + "/rx40-devsim.sock";
    return "/tmp/rx40-devsim-" + std::to_string(getuid()) + ".sock";
}
#endif
} // namespace devsim
