/*
 * Decides whether a remote-page request is served, from its Host, Origin and token. check
 * lowercases and splits the Host, requires loopback at the server's port unless network access is
 * on, matches any Origin against the Host, and compares tokens through same_secret.
 */
#include "control/remote_access.h"
#include <cctype>

namespace remote_access
{
namespace
{
std::string lower(std::string text)
{
    for (auto& c : text)
        c = (char)std::tolower((unsigned char)c);
    return text;
}

// "name" and "port" of a Host value; false when it is not one ("[::1]:80", "localhost", ...).
bool split_host(const std::string& host, std::string& name, std::string& port)
{
    // A bracketed IPv6 literal keeps its brackets: "[::1]:8080" gives name "[::1]" and port
    // "8080", while "localhost" gives an empty port.
    if (host.empty()) return false;
    size_t end = 0;
    if (host[0] == '[')
    {
        end = host.find(']');
        if (end == std::string::npos) return false;
        name = host.substr(0, end + 1);
        ++end;
    }
    else
    {
        end = host.find(':');
        name = host.substr(0, end);
        if (end == std::string::npos) end = host.size();
    }
    port = end < host.size() ? host.substr(end) : std::string();
    if (!port.empty())
    {
        // The port must be a colon followed by 1-5 digits, so stoi stays within int; "host:" and
        // "host:8a" are refused.
        if (port[0] != ':' || port.size() < 2 || port.size() > 6) return false;
        port = port.substr(1);
        for (char c : port)
            if (!std::isdigit((unsigned char)c)) return false;
    }
    return !name.empty();
}
} // namespace

bool same_secret(const std::string& a, const std::string& b)
{
    // Only a length mismatch returns early; otherwise every byte pair is XORed into one
    // accumulator with no early exit.
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= (unsigned char)(a[i] ^ b[i]);
    return difference == 0;
}

verdict check(const settings& s, const std::string& host, const std::string& origin, const std::string& token)
{
    const auto givenHost = lower(host);
    std::string name, port;
    if (!split_host(givenHost, name, port)) return verdict::bad_host;
    if (!s.network)
    {
        // A Host without a port means 80, so a bare "localhost" passes only when the server's port
        // is 80.
        const int portNumber = port.empty() ? 80 : std::stoi(port);
        if ((name != "127.0.0.1" && name != "localhost" && name != "[::1]") || portNumber != s.port)
            return verdict::bad_host;
    }
    // Browsers send it on every POST and on cross-site requests; other clients need none.
    if (!origin.empty() && lower(origin) != "http://" + givenHost) return verdict::bad_origin;
    // With network access on, an empty stored token refuses every request.
    if (s.network && (s.token.empty() || !same_secret(token, s.token))) return verdict::bad_token;
    return verdict::allowed;
}
} // namespace remote_access
