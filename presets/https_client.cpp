/*
 * Fetches the online preset list with a hand-built HTTP/1.1 GET over TLS and parses the body as
 * XML. fetch_xml tries the server, and the fallback once unless a stop was asked. Each attempt is
 * get_xml_once: https_get returns the raw response, response_body strips the head and undoes
 * chunking and codings, and xml_of_body parses the result. https_get resolves the name on a helper
 * thread through run_with_time_limit, connects, verifies the certificate against the host, writes
 * the request and reads until the server closes. Every wait is cut into 100 ms slices, so
 * should_stop and the deadlines are checked between slices.
 */
#include "presets/https_client.h"
#include "platform/diagnostics.h"
#include "platform/tcp_socket.h"
#include "platform/tls_roots.h"
#include "platform/utf8_text.h"
#include "platform/xml_input.h"
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <thread>

#ifndef RX40_LIST_SERVER
#define RX40_LIST_SERVER "presets.rx40panel.example"
#endif
#ifndef RX40_LIST_FALLBACK
#define RX40_LIST_FALLBACK "presets-backup.rx40panel.example"
#endif

namespace
{
// Accepts "name", "name:port" or "[v6]:port". Empty text keeps the fallback. Unbracketed text with
// colons splits at the last colon, so "hostA:8443" gives name "hostA" and port 8443.
list_host parse_host(juce::String text, const list_host& fallback)
{
    text = text.trim();
    if (text.isEmpty()) return fallback;
    list_host h;
    if (text.startsWithChar('['))
    {
        // [v6 address]:port
        h.name = text.fromFirstOccurrenceOf("[", false, false).upToFirstOccurrenceOf("]", false, false);
        const auto rest = text.fromFirstOccurrenceOf("]", false, false);
        // Anything after "]" other than ":port" leaves the port at its default of 443.
        if (rest.startsWithChar(':')) h.port = rest.substring(1).getIntValue();
    }
    else if (text.containsChar(':'))
    {
        h.name = text.upToLastOccurrenceOf(":", false, false);
        h.port = text.fromLastOccurrenceOf(":", false, false).getIntValue();
    }
    else
        h.name = text;
    // getIntValue gives 0 for text that is no number, so "hostA:abc" ends with port 443, as does
    // port 70000.
    if (h.port <= 0 || h.port > 65535) h.port = 443;
    return h;
}

using clock_type = std::chrono::steady_clock;
constexpr int slice_ms = 100; // how often a wait looks at should_stop

bool stop_asked(const https_limits& limits)
{
    // A limit without a callback never stops.
    return limits.should_stop && limits.should_stop();
}

// Name resolution cannot be interrupted, so it runs on a helper of its own; an abandoned one
// finishes in the background and frees its result.
std::shared_ptr<platform::tcp_addresses> resolve(const list_host& host, const https_limits& limits)
{
    // The result slot is shared with the helper, and the name and port are captured by value, so a
    // helper that outlives this call still writes into memory it keeps alive.
    auto found = std::make_shared<std::shared_ptr<platform::tcp_addresses>>();
    const std::string name = host.name.toStdString();
    const int port = host.port;
    const bool finished =
        run_with_time_limit([found, name, port] { *found = platform::resolve_tcp(name, port); },
                            limits.connect_timeout_ms, limits.should_stop);
    // Null when time ran out or a stop was asked, even if the helper later finds addresses.
    return finished ? *found : nullptr;
}

// Connects to the first address, waiting at most the connect time-out.
bool connect_first(platform::tcp_socket& s, const list_host& host, const https_limits& limits)
{
    const auto addresses = resolve(host, limits);
    // A failed or abandoned look-up fails the connect without touching the socket; the connect
    // then gets the connect time-out again.
    return addresses != nullptr && s.connect_first(*addresses, limits.connect_timeout_ms, slice_ms,
                                                   [&] { return stop_asked(limits); });
}

void init_tls()
{
    // Loads the OpenSSL configuration first, then the SSL library, ciphers and digests; called at
    // the start of every https_get.
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
    OPENSSL_init_ssl(0, nullptr);
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
}

// Owns the context and connection of one attempt. The destructor sends a close alert through
// SSL_shutdown when a connection exists, then frees the connection before its context. The socket
// descriptor is not closed here.
struct tls_session
{
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    ~tls_session()
    {
        if (ssl != nullptr)
        {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (ctx != nullptr) SSL_CTX_free(ctx);
    }
};

// The server must prove it is the host asked for, by a chain to the system's trust store
// (SSL_CERT_FILE / SSL_CERT_DIR apply).
bool prepare_tls(tls_session& t, int fd, const juce::String& host)
{
    t.ctx = SSL_CTX_new(TLS_client_method());
    if (t.ctx == nullptr) return false;
    // With SSL_VERIFY_PEER a chain that does not verify fails the handshake; https_get checks the
    // verify result again after it.
    SSL_CTX_set_verify(t.ctx, SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_set_default_verify_paths(t.ctx) != 1) return false;
    // System roots are added on top of the default paths loaded just before.
    platform::add_system_trust_roots(t.ctx);
    // Servers that close without a TLS close alert are common; a cut document fails to parse.
    SSL_CTX_set_options(t.ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    t.ssl = SSL_new(t.ctx);
    if (t.ssl == nullptr) return false;
    const auto name = host.toStdString();
    // An address literal is matched against the certificate's IP entries. A name is matched
    // against its host names and also sent for server-name selection, which only takes names.
    if (platform::is_ip_literal(name))
    {
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(t.ssl), name.c_str()) != 1) return false;
    }
    else
    {
        if (SSL_set1_host(t.ssl, name.c_str()) != 1) return false;
        SSL_set_tlsext_host_name(t.ssl, name.c_str());
    }
    return SSL_set_fd(t.ssl, fd) == 1;
}

// The socket's own time-outs are one slice long; a call that timed out is repeated until its
// deadline, unless the caller gave up.
template <typename Call>
int with_deadline(SSL* ssl, const https_limits& limits, clock_type::time_point deadline, Call&& call)
{
    // A positive result returns at once. Any error other than want-read or want-write returns as
    // given, so the 0 of SSL_read on a clean close reaches the caller. A call that is still
    // waiting when a stop is asked or the deadline passes gives -1.
    for (;;)
    {
        const int rc = call();
        if (rc > 0) return rc;
        const int err = SSL_get_error(ssl, rc);
        if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) return rc;
        // Checked only after each try, and each try blocks at most one socket slice, so a deadline
        // is overrun by about one slice at most.
        if (stop_asked(limits) || clock_type::now() >= deadline) return -1;
    }
}

// Nothing when the data gives nothing or more than MAXBYTES.
std::optional<std::string> decompress(const std::string& data,
                                      juce::GZIPDecompressorInputStream::Format format, size_t maxBytes)
{
    // The decompressor takes ownership of the memory stream (true), and that stream reads DATA in
    // place without a copy (false).
    juce::GZIPDecompressorInputStream in(new juce::MemoryInputStream(data.data(), data.size(), false), true,
                                         format);
    std::string out;
    char buffer[16384];
    for (;;)
    {
        const int n = in.read(buffer, (int)sizeof(buffer));
        if (n <= 0) break;
        out.append(buffer, (size_t)n);
        // Checked after each 16 KiB block, so memory stays within maxBytes plus one block.
        if (out.size() > maxBytes) return std::nullopt;
    }
    // Input that is not empty but yields nothing is taken as not being in this format; empty input
    // decodes to empty.
    if (out.empty() && !data.empty()) return std::nullopt;
    return out;
}

std::string ascii_lower(std::string s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

std::string trimmed(const std::string& s)
{
    // Only spaces and tabs count as blanks; an all-blank string gives an empty one.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The codings of a list field given once or more ("gzip, chunked"), lower-cased, in the order
// applied.
std::vector<std::string> codings_of(const std::vector<std::string>& values)
{
    std::vector<std::string> out;
    for (const auto& value : values)
    {
        size_t start = 0;
        // The <= test also handles the piece after a trailing comma, and an empty value yields one
        // empty piece; empty pieces are dropped. "GZIP;q=1, chunked" gives "gzip" then "chunked".
        while (start <= value.size())
        {
            auto end = value.find(',', start);
            if (end == std::string::npos) end = value.size();
            auto token = value.substr(start, end - start);
            token = ascii_lower(trimmed(token.substr(0, token.find(';')))); // without parameters
            if (!token.empty()) out.push_back(token);
            start = end + 1;
        }
    }
    return out;
}

// Undoes one content coding; nothing for one we do not know or data that is not in it.
std::optional<std::string> decode(const std::string& coding, const std::string& data, size_t maxBytes)
{
    using format = juce::GZIPDecompressorInputStream::Format;
    // identity returns the data unchanged, with no size check.
    if (coding == "identity") return data;
    if (coding == "gzip" || coding == "x-gzip") return decompress(data, format::gzipFormat, maxBytes);
    if (coding == "deflate")
    {
        // Servers send either the zlib form the standard names or bare deflate data.
        if (auto zlib = decompress(data, format::zlibFormat, maxBytes)) return zlib;
        return decompress(data, format::deflateFormat, maxBytes);
    }
    // Any other coding fails the whole body.
    return std::nullopt;
}

} // namespace

// Splits the head at CRLF. The first line must be "HTTP/1.", one more character, a space, three
// digits, then its end or a space. The loop runs at least once, so an empty head fails on the
// status line. Blank lines are skipped. For "HTTP/1.1 200 OK" the length is 15, position 8 is a
// space, positions 9 to 11 are "200" and position 12 is a space, so status is 200.
std::optional<http_response_head> parse_response_head(const std::string& head)
{
    http_response_head h;
    size_t start = 0;
    bool first = true;
    while (start < head.size() || first)
    {
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos) end = head.size();
        const auto line = head.substr(start, end - start);
        // After the last line, start passes the end by two, which ends the loop.
        start = end + 2;
        if (first)
        {
            first = false;
            // "HTTP/1.x NNN reason"
            if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || line[8] != ' ') return std::nullopt;
            for (int i = 9; i < 12; ++i)
                if (line[(size_t)i] < '0' || line[(size_t)i] > '9') return std::nullopt;
            if (line.size() > 12 && line[12] != ' ') return std::nullopt;
            h.status = std::stoi(line.substr(9, 3));
            continue;
        }
        if (line.empty()) continue;
        if (line[0] == ' ' || line[0] == '\t')
        {
            // an obsolete continuation of the field before
            if (h.fields.empty()) return std::nullopt;
            h.fields.back().second += " " + trimmed(line);
            continue;
        }
        const auto colon = line.find(':');
        // A line without a colon, or one that starts with one, makes the whole head invalid rather
        // than being skipped.
        if (colon == std::string::npos || colon == 0) return std::nullopt;
        h.fields.emplace_back(ascii_lower(trimmed(line.substr(0, colon))), trimmed(line.substr(colon + 1)));
    }
    return h;
}

// Every value of a field the head repeats, in order. NAME must already be lower-case to match the
// stored names.
std::vector<std::string> http_response_head::values(const std::string& name) const
{
    std::vector<std::string> out;
    for (auto& [field, value] : fields)
        if (field == name) out.push_back(value);
    return out;
}

// The helper and the waiter share only the heap state. The detached helper holds its own
// shared_ptr to it, so the waiter may return first. Each wait lasts one slice before should_stop
// and the deadline are asked. A limit of zero or less still waits one slice, so only a call that
// ends within it succeeds.
bool run_with_time_limit(std::function<void()> blocking_call, int time_limit_ms,
                         const std::function<bool()>& should_stop)
{
    struct state
    {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    auto shared = std::make_shared<state>();
    std::thread(
        [shared, call = std::move(blocking_call)]
        {
            call();
            std::lock_guard<std::mutex> g(shared->lock);
            shared->finished = true;
            shared->done.notify_all();
        })
        .detach();
    const auto deadline = clock_type::now() + std::chrono::milliseconds(juce::jmax(0, time_limit_ms));
    std::unique_lock<std::mutex> g(shared->lock);
    while (!shared->done.wait_for(g, std::chrono::milliseconds(slice_ms), [&] { return shared->finished; }))
        if ((should_stop && should_stop()) || clock_type::now() >= deadline) return false;
    return true;
}

list_hosts parse_list_hosts(const juce::String& text, const list_hosts& defaults)
{
    list_hosts h = defaults;
    // Text before the first comma names the server, and text after it the fallback: "hostA:8443"
    // alone keeps the default fallback, and ",hostB" keeps the default server.
    h.server = parse_host(text.upToFirstOccurrenceOf(",", false, false), defaults.server);
    if (text.containsChar(','))
        h.fallback = parse_host(text.fromFirstOccurrenceOf(",", false, false), defaults.fallback);
    return h;
}

list_hosts configured_list_hosts()
{
    // The compiled values may carry a port too.
    static const list_hosts defaults = parse_list_hosts(RX40_LIST_SERVER "," RX40_LIST_FALLBACK, {});
    // The variable is read on every call, while the compiled defaults are parsed once, on the
    // first call.
    auto* env = std::getenv("RX40_LIST_HOSTS");
    return env == nullptr ? defaults : parse_list_hosts(juce::String::fromUTF8(env), defaults);
}

std::string http_request(const juce::String& path, const list_host& host)
{
    // A port other than the standard one belongs in the Host field.
    const auto hostField = host.port == 443 ? host.name : host.name + ":" + juce::String(host.port);
    // Connection: close makes the server end the response by closing the connection, which is the
    // only end https_get waits for.
    const juce::String text = "GET " + path +
                              " HTTP/1.1\r\n"
                              "Host: " +
                              hostField +
                              "\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\n"
                              "Accept: *,*/*\r\n"
                              "Accept-Language: zh-cn\r\n"
                              "Accept-Encoding: gzip, deflate\r\n"
                              "User-Agent: Mozilla/5.0\r\n"
                              "Connection: close\r\n"
                              "\r\n";
    return text.toStdString();
}

// Each chunk is a hex size line, its bytes and CRLF. Blanks and a 0x prefix may come before the
// digits, and anything after them, such as extensions, is ignored. A zero size is the last chunk
// and sets COMPLETE; trailers after it are not read. A line without digits, or a missing line end,
// stops the loop with what was gathered. "5\r\nhello\r\n0\r\n\r\n" gives "hello" and sets
// COMPLETE.
std::string dechunk(const std::string& body, bool* complete)
{
    std::string out;
    size_t p = 0;
    if (complete != nullptr) *complete = false;
    for (;;)
    {
        const size_t eol = body.find("\r\n", p);
        if (eol == std::string::npos) break;
        size_t i = p;
        while (i < eol && (body[i] == ' ' || body[i] == '\t'))
            ++i;
        if (i + 1 < eol && body[i] == '0' && (body[i + 1] == 'x' || body[i + 1] == 'X')) i += 2;
        uint64_t size = 0;
        bool digits = false;
        for (; i < eol; ++i)
        {
            const int d =
                juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar)(unsigned char)body[i]);
            if (d < 0) break;
            // A size of more than 16 hex digits ends the loop with the bytes so far, and COMPLETE
            // stays false.
            if (size > (UINT64_MAX >> 4)) return out; // overflow
            size = (size << 4) | (uint64_t)d;
            digits = true;
        }
        if (!digits) break;
        p = eol + 2;
        if (size == 0)
        {
            if (complete != nullptr) *complete = true;
            break;
        }
        // Compared against the bytes left, so p + size cannot overflow.
        if (size > body.size() - p) // cut short: what arrived
        {
            out.append(body, p, std::string::npos);
            break;
        }
        out.append(body, p, (size_t)size);
        p += (size_t)size;
        // A chunk without its closing CRLF is still accepted; the next size line is read from
        // there.
        if (body.compare(p, 2, "\r\n") == 0) p += 2;
    }
    return out;
}

std::optional<std::string> response_body(const std::string& response, size_t maxBytes)
{
    // The head ends at the first blank line, and the body is everything after it.
    const size_t end = response.find("\r\n\r\n");
    if (end == std::string::npos) return std::nullopt;
    const auto head = parse_response_head(response.substr(0, end));
    // Only the document itself: an error page, a redirect or an interim answer is no list.
    if (!head || head->status != 200) return std::nullopt;
    std::string body = response.substr(end + 4);

    auto transfer = codings_of(head->values("transfer-encoding"));
    auto content = codings_of(head->values("content-encoding"));
    // Chunked counts only as the last transfer coding; otherwise Content-Length, if present,
    // decides where the body ends.
    if (!transfer.empty() && transfer.back() == "chunked")
    {
        bool complete = false;
        body = dechunk(body, &complete);
        if (!complete) return std::nullopt; // cut before the last chunk
        transfer.pop_back();
    }
    else
    {
        const auto lengths = head->values("content-length");
        if (!lengths.empty())
        {
            // Every length given must agree, and the body must be all there.
            uint64_t length = 0;
            for (size_t i = 0; i < lengths.size(); ++i)
            {
                const auto& text = lengths[i];
                // At most 15 decimal digits and no sign, so stoull never throws or overflows.
                if (text.empty() || text.size() > 15 ||
                    text.find_first_not_of("0123456789") != std::string::npos)
                    return std::nullopt;
                const auto n = std::stoull(text);
                if (i > 0 && n != length) return std::nullopt;
                length = n;
            }
            if (body.size() < length) return std::nullopt;
            // Bytes past the length are dropped. Without any length, everything up to the close is
            // kept.
            body.resize((size_t)length);
        }
    }
    // Codings are undone last applied first; transfer codings other than chunked count alike.
    content.insert(content.end(), transfer.begin(), transfer.end());
    for (auto c = content.rbegin(); c != content.rend(); ++c)
    {
        auto decoded = decode(*c, body, maxBytes);
        if (!decoded) return std::nullopt;
        body = std::move(*decoded);
    }
    return body;
}

std::optional<std::string> https_get(const juce::String& path, const list_host& host,
                                     const https_limits& limits)
{
    init_tls();
    platform::broken_pipe_guard noPipeSignal;
    platform::tcp_socket s;
    if (!connect_first(s, host, limits)) return std::nullopt;
    // Each socket call blocks at most one slice, so with_deadline can look at the stop callback
    // and the deadline between tries.
    s.set_timeouts(slice_ms);
    const auto start = clock_type::now();
    const auto total = start + std::chrono::milliseconds(limits.total_timeout_ms);
    // Each step gets the read time-out counted from its own start, but never past the total
    // time-out counted from the end of the connect.
    auto next_deadline = [&]
    { return std::min(total, clock_type::now() + std::chrono::milliseconds(limits.read_timeout_ms)); };

    tls_session t;
    if (!prepare_tls(t, s.native(), host.name)) return std::nullopt;
    if (with_deadline(t.ssl, limits, next_deadline(), [&] { return SSL_connect(t.ssl); }) <= 0 ||
        SSL_get_verify_result(t.ssl) != X509_V_OK)
        return std::nullopt;

    const auto request = http_request(path, host);
    if (with_deadline(t.ssl, limits, next_deadline(),
                      [&] { return SSL_write(t.ssl, request.data(), (int)request.size()); }) <= 0)
        return std::nullopt;

    std::string response;
    char buffer[4096];
    for (;;)
    {
        const int n = with_deadline(t.ssl, limits, next_deadline(),
                                    [&] { return SSL_read(t.ssl, buffer, (int)sizeof(buffer) - 1); });
        // A negative result means failure, time-out or stop. 0 is the server's close, the normal
        // end of a Connection: close response.
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        response.append(buffer, (size_t)n);
        // The raw response, head included, is capped by the same limit that later caps the decoded
        // body.
        if (response.size() > limits.max_response_bytes) return std::nullopt;
    }
    return response;
}

std::unique_ptr<juce::XmlElement> get_xml_once(const juce::String& path, const list_host& host,
                                               const https_limits& limits)
{
    const auto response = https_get(path, host, limits);
    // Network failures return null without a log line; only a refused body or a parse failure is
    // logged.
    if (!response) return nullptr;
    const auto body = response_body(*response, limits.max_response_bytes);
    if (!body)
    {
        diagnostics::log("refused response from %s", host.name.toRawUTF8());
        return nullptr;
    }
    auto root = xml_of_body(*body);
    if (root == nullptr) diagnostics::log("parse fail");
    return root;
}

std::unique_ptr<juce::XmlElement> xml_of_body(const std::string& body)
{
    // The body's bytes go through utf8_text before parsing.
    return platform::parse_xml(platform::utf8_text(body.data(), body.size()));
}

std::unique_ptr<juce::XmlElement> fetch_xml(const juce::String& path, const list_hosts& hosts,
                                            const https_limits& limits)
{
    if (auto root = get_xml_once(path, hosts.server, limits)) return root;
    if (stop_asked(limits)) return nullptr; // a stop ends the fetch, not only the attempt
    return get_xml_once(path, hosts.fallback, limits);
}
