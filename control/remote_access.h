#pragma once
#include <string>

// Who may use the remote page. Loopback only unless the user turns on network access, which then
// needs the token on every request. The Host header must name this machine's loopback at the
// server's port while only loopback is served, so a web site whose name was pointed at 127.0.0.1
// (DNS rebinding) is refused; an Origin, when a browser sends one, must be the page's own, so
// another site open in the user's browser cannot drive the panel.
namespace remote_access
{
struct settings
{
    int port = 0;
    bool network = false;
    std::string token; // required while network is on
};

enum class verdict
{
    allowed,
    bad_host,
    bad_origin,
    bad_token,
};

// HOST and ORIGIN as the request gave them (empty when absent); TOKEN from its query or header.
verdict check(const settings& s, const std::string& host, const std::string& origin,
              const std::string& token);

// Equal texts, in a time that does not tell how much of a guess was right.
bool same_secret(const std::string& a, const std::string& b);
} // namespace remote_access
