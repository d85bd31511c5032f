/*
 * Tests the HTTPS list fetcher at two levels: text functions such as response_body, dechunk,
 * parse_list_hosts and http_request are fed canned bytes, while get_xml_once and fetch_xml run
 * against a local tls_test_server started inside each test through the https fixture. The fixture
 * points the default CA file at the test CA before every test. Servers built from the "server"
 * pair are then accepted, and those built from "wrongname" or "selfsigned" are expected to fail.
 * fetch_xml takes a list host and a fallback host, and the tests count the fallback server's
 * connections to show exactly when it is asked. Read time-out, response cap and stop callback all
 * come from https_limits.
 */
#include "presets/https_client.h"
#include "tests/support/tls_test_server.h"
#include <chrono>
#include <gtest/gtest.h>
#include <netdb.h>
#include <optional>

namespace
{
// Folder holding ca.pem and the name.pem / name.key pairs that serve() builds its paths from.
const std::string certs = RX40_TEST_CERTS;
// A minimal list whose only category description is two three-byte UTF-8 sequences; the split-read
// test cuts inside the first of them.
const std::string listXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><effect_vk2max_list><category "
                            "description=\"\xe6\xb5\x8b\xe8\xaf\x95\"/></effect_vk2max_list>";

// Format 0 gives a gzip stream; any other value asks for a 15-bit window, which JUCE writes as a
// zlib stream, the form the deflate case decodes.
std::string gzip(const std::string& text, int format)
{
    juce::MemoryOutputStream out;
    {
        // The compressor lives in its own scope so that its destructor flushes the last block into
        // out before the bytes are copied; reading out inside the braces would give a cut stream.
        juce::GZIPCompressorOutputStream z(
            out, 6, format == 0 ? juce::GZIPCompressorOutputStream::windowBitsGZIP : 15);
        z.write(text.data(), text.size());
    }
    return std::string((const char*)out.getData(), out.getDataSize());
}

struct https : ::testing::Test
{
    // The third argument 1 overwrites any value already set, so every test verifies against the
    // test CA whatever the environment held.
    void SetUp() override { setenv("SSL_CERT_FILE", (certs + "/ca.pem").c_str(), 1); }

    // A host on the IPv4 loopback address, so no name look-up is involved.
    static list_host local(int port) { return {"127.0.0.1", port}; }
    // cert names a pair in certs; an empty name passes empty paths, which gives the plain-TCP
    // server with no handshake used below.
    std::unique_ptr<tls_test_server> serve(tls_test_server::handler h, const std::string& cert = "server")
    {
        return std::make_unique<tls_test_server>(cert.empty() ? "" : certs + "/" + cert + ".pem",
                                                 cert.empty() ? "" : certs + "/" + cert + ".key",
                                                 std::move(h));
    }
    // The response is captured by value, so the handler still holds it after the caller's string
    // is gone.
    static tls_test_server::handler answer(std::string response)
    {
        return [response](tls_connection& c) { c.send(response); };
    }
    // Only the read time-out is shortened, to 400 ms, so a stalled server fails its case quickly
    // instead of waiting for the default.
    https_limits quick() const
    {
        https_limits l;
        l.read_timeout_ms = 400;
        return l;
    }
};
} // namespace

TEST(response_text, bodies_and_chunks)
{
    const std::string chunks = "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n";
    const auto z = gzip("abcde", 0);
    // z.size() printed in hex, the form a chunk size takes; for example a 25-byte z gives "19".
    char zsize[16];
    std::snprintf(zsize, sizeof(zsize), "%zx", z.size());
    // An empty optional: the expected result wherever the whole response must be rejected rather
    // than cut.
    const std::optional<std::string> refused;
    // Read from the expectations: a body longer than Content-Length is cut to it, a shorter one is
    // refused, and two lengths or a negative one are refused. A chunked body without its final
    // zero-size chunk is also refused, unlike dechunk on its own.
    struct
    {
        std::string response;
        std::optional<std::string> body;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", "abc"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks, "abcde"},
        {"HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: CHUNKED\r\n\r\n" + chunks, "abcde"},
        // header fields, whatever the spacing after the colon
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding:chunked\r\n\r\n" + chunks, "abcde"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: \t chunked \r\n\r\n" + chunks, "abcde"},
        {"HTTP/1.0 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + std::string(zsize) + "\r\n" + z +
             "\r\n0\r\n\r\n",
         "abcde"},
        // a field that only mentions the coding in its value is no such field
        {"HTTP/1.1 200 OK\r\nX-Note: transfer-encoding: chunked\r\n\r\n" + chunks, chunks},
        {"HTTP/1.1 200 OK\r\nX-Was: Content-Encoding: gzip\r\n\r\nplain", "plain"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", "abc"},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n<a/>", refused}, // no header end
        {"HTTP/1.1 200 OK\r\n\r\n", ""},
        // only a 200 is the document
        {"HTTP/1.1 404 Not Found\r\nContent-Type: text/xml\r\n\r\n<effect_vk2max_list/>", refused},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\n<Error><Code>x</Code></Error>", refused},
        {"HTTP/1.1 301 Moved Permanently\r\nLocation: https://elsewhere/\r\n\r\n<a/>", refused},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n<a/>", refused},
        {"HTTP/1.1 2000 OK\r\n\r\n<a/>", refused},
        {"ICY 200 OK\r\n\r\n<a/>", refused},
        {"<effect_vk2max_list/>\r\n\r\n", refused},
        {"HTTP/1.1 200 OK\r\nno colon here\r\n\r\n<a/>", refused},
        // cut short of what the head declares
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", refused},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", refused},
        {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nabcd", refused},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", refused},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", refused},
        // a coding not offered
        {"HTTP/1.1 200 OK\r\nContent-Encoding: br\r\n\r\nabc", refused},
        {"HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\n\r\nabc", "abc"},
    };
    for (auto& c : cases)
        EXPECT_EQ(response_body(c.response), c.body) << c.response;
}

TEST(response_text, dechunk_edges)
{
    // Sizes are hex, so "a" reads ten bytes. "10000000000000000" is 17 hex digits, which is 2^64
    // and does not fit in 64 bits, so decoding stops there and keeps what came before.
    struct
    {
        std::string chunked, decoded;
    } cases[] = {
        {"a;name=value\r\n0123456789\r\n0\r\n", "0123456789"}, // extension ignored
        {" 0x3\r\nabc\r\n0\r\n", "abc"},                       // white space and 0x prefix
        {"3\r\nabc\r\n5\r\nde", "abcde"},                      // last chunk cut short: what arrived
        {"3\r\nabc", "abc"},                                   // no CR LF after the last chunk
        {"3\r\nabc\r\nzz\r\nmore\r\n", "abc"},                 // no digits: stop
        {"3\r\nabc\r\n10000000000000000\r\nxyz\r\n", "abc"},   // overflow: stop
        {"3\r\nabc\r\n0\r\nTrailer: x\r\n\r\n", "abc"},        // trailers ignored
        {"no line end", ""},
    };
    // dechunk is the lenient decoder: it returns whatever chunk data arrived, even a cut last
    // chunk, and stops at the first size line it cannot read.
    for (auto& c : cases)
        EXPECT_EQ(dechunk(c.chunked), c.decoded) << c.chunked;
}

TEST(response_text, offered_codings_are_decoded)
{
    const std::string text = "<effect_vk2max_list><category description=\"x\"/></effect_vk2max_list>";
    EXPECT_EQ(response_body("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + gzip(text, 0)), text);
    // Header name and coding value are matched without regard to case, and "deflate" takes the
    // zlib stream made with format 1.
    EXPECT_EQ(response_body("HTTP/1.1 200 OK\r\ncontent-encoding:DEFLATE\r\n\r\n" + gzip(text, 1)), text);
    // Content-Length counts coded bytes, so only five gzip bytes are taken, and they do not
    // decode.
    EXPECT_EQ(response_body("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\n" +
                            gzip(text, 0)),
              std::nullopt); // the length is of the coded body
    EXPECT_EQ(response_body("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\nnot gzip at all"),
              std::nullopt);
    // gzip and chunks together
    const auto z = gzip(text, 0);
    char size[16];
    // The gzip body is wrapped in one chunk of this hex size; the chunking must be undone before
    // the gzip can be.
    std::snprintf(size, sizeof(size), "%zx", z.size());
    EXPECT_EQ(
        response_body("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n\r\n" +
                      std::string(size) + "\r\n" + z + "\r\n0\r\n\r\n"),
        text);
    // a bomb larger than the cap gives nothing
    EXPECT_EQ(
        response_body("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + gzip(std::string(100000, 'a'), 0),
                      1000),
        std::nullopt);
}

TEST(list_host_config, parsing)
{
    const list_hosts d{{"a.example", 443}, {"b.example", 443}};
    // Server part, then fallback part after the comma, each written as name[:port]; a part without
    // a port gets 443.
    auto h = parse_list_hosts("127.0.0.1:8443,backup.example", d);
    EXPECT_EQ(h.server.name, "127.0.0.1");
    EXPECT_EQ(h.server.port, 8443);
    EXPECT_EQ(h.fallback.name, "backup.example");
    EXPECT_EQ(h.fallback.port, 443);
    // Brackets around an IPv6 address are removed, and a missing fallback part keeps the fallback
    // from d.
    h = parse_list_hosts("[::1]:9000", d);
    EXPECT_EQ(h.server.name, "::1");
    EXPECT_EQ(h.server.port, 9000);
    EXPECT_EQ(h.fallback.name, "b.example");
    // An empty server part keeps the default server, and the out-of-range port 99999 is replaced
    // by 443.
    h = parse_list_hosts(",x.example:99999", d);
    EXPECT_EQ(h.server.name, "a.example");
    EXPECT_EQ(h.fallback.port, 443);
}

TEST_F(https, request_lines_and_plain_body)
{
    auto server = serve(answer(tls_test_server::response("Content-Type: text/xml", listXml)));
    auto root = get_xml_once("/TavriUploadFile/VK2Max/list_kq3.xml", local(server->port()), quick());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "effect_vk2max_list");
    // The request must match byte for byte. Host carries the port here because it is not 443, and
    // the next check shows a host on 443 written with no port.
    EXPECT_EQ(server->last_request(), "GET /TavriUploadFile/VK2Max/list_kq3.xml HTTP/1.1\r\n"
                                      "Host: 127.0.0.1:" +
                                          std::to_string(server->port()) +
                                          "\r\n"
                                          "Content-Type: application/x-www-form-urlencoded\r\n"
                                          "Accept: *,*/*\r\n"
                                          "Accept-Language: zh-cn\r\n"
                                          "Accept-Encoding: gzip, deflate\r\n"
                                          "User-Agent: Mozilla/5.0\r\n"
                                          "Connection: close\r\n\r\n");
    EXPECT_EQ(http_request("/p", {"h.example", 443}).substr(0, 35),
              "GET /p HTTP/1.1\r\nHost: h.example\r\nC");
}

TEST_F(https, chunked_body_with_a_name_split_across_reads)
{
    // The first name's three-byte character is cut between two TLS records sent apart.
    const std::string xml = listXml;
    // cut lies one byte into the first three-byte character, so the first TLS record ends
    // mid-character; the description must still decode whole, which shows that reads are joined
    // before UTF-8 is read.
    const size_t cut = xml.find("\xe6\xb5\x8b") + 1;
    auto server = serve(
        [&](tls_connection& c)
        {
            c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n");
            char size[16];
            // The size is written in hex and followed by CR LF; the whole XML is sent as one
            // chunk.
            std::snprintf(size, sizeof(size), "%zx\r\n", xml.size());
            c.send(size + xml.substr(0, cut));
            // The pause keeps the two sends from arriving together in one read.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            c.send(xml.substr(cut) + "\r\n0\r\n\r\n");
        });
    auto root = get_xml_once("/x", local(server->port()), quick());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildElement(0)->getStringAttribute("description"),
              juce::String(juce::CharPointer_UTF8("\xe6\xb5\x8b\xe8\xaf\x95")));
}

TEST_F(https, failures_give_nothing)
{
    // missing header end, a body that is not XML, a stalled server, an oversized body, an entity
    // defined in terms of itself, and a processing instruction amid text that the XML parser
    // would loop on forever
    std::vector<tls_test_server::handler> handlers = {
        answer("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n" + listXml),
        answer(tls_test_server::response("", "not xml at all")),
        [](tls_connection& c)
        {
            c.send("HTTP/1.1 200 OK\r\n\r\n<effect_vk2max_list>");
            c.stall();
        },
        answer(tls_test_server::response("", "<a>" + std::string(20000, 'x') + "</a>")),
        answer(tls_test_server::response("", "<!DOCTYPE a [<!ENTITY a \"&a;&a;\">]><a>&a;</a>")),
        answer(tls_test_server::response("", "<?xml version=\"1.0\"?><me>\ne<?x?>\no</me>")),
    };
    auto limits = quick();
    // The cap of 10000 is below the 20000-byte body of the fourth case, and the 400 ms read
    // time-out ends the stalled third case.
    limits.max_response_bytes = 10000;
    for (size_t i = 0; i < handlers.size(); ++i)
    {
        // Each case gets a fresh server, so no state carries over between cases.
        auto server = serve(handlers[i]);
        // A stall without its time-out would hang here until the test's own time limit.
        EXPECT_EQ(get_xml_once("/x", local(server->port()), limits), nullptr) << "case " << i;
    }
}

// Object stores answer a missing file with an XML error page, and may send the list itself
// with a status that is not 200: neither is the list, and the fallback host is asked.
TEST_F(https, an_error_status_sends_the_fetch_to_the_fallback)
{
    // Each status is paired both with an error page and with the real list; neither body counts,
    // because the status is not 200.
    const std::string bodies[] = {"<Error><Code>NoSuchKey</Code></Error>", listXml};
    const char* statuses[] = {"HTTP/1.1 404 Not Found", "HTTP/1.1 500 Internal Server Error",
                              "HTTP/1.1 302 Found", "HTTP/1.1 403 Forbidden"};
    for (auto* status : statuses)
        for (auto& body : bodies)
        {
            auto first =
                serve(answer(tls_test_server::response("Content-Type: application/xml", body, status)));
            auto fallback = serve(answer(tls_test_server::response("", listXml)));
            // Asked alone, the first host yields nothing; asked with a fallback, the fetch
            // succeeds through it.
            EXPECT_EQ(get_xml_once("/x", local(first->port()), quick()), nullptr) << status;
            auto root = fetch_xml("/x", {local(first->port()), local(fallback->port())}, quick());
            ASSERT_NE(root, nullptr) << status;
            EXPECT_EQ(root->getTagName(), "effect_vk2max_list");
            // Exactly one connection per fresh fallback shows the fallback is tried once and not
            // retried.
            EXPECT_EQ(fallback->connections(), 1) << status;
        }
}

TEST_F(https, a_failing_list_server_sends_the_fetch_to_the_fallback_once)
{
    // One fallback serves every case, so its connection count grows by one per failing case;
    // expectedFallbackHits follows it.
    auto fallback = serve(answer(tls_test_server::response("", listXml)));
    // refused, plain TCP (no handshake), a certificate for another name, one no CA vouches for
    struct bad_server
    {
        const char* what;
        std::string cert; // "" plain TCP; "-" nothing listening
    } cases[] = {{"refused", "-"}, {"no TLS", ""}, {"wrong name", "wrongname"}, {"untrusted", "selfsigned"}};
    int expectedFallbackHits = 0;
    for (auto& c : cases)
    {
        std::unique_ptr<tls_test_server> first;
        // The "-" case builds no server and uses a port that refuses connections.
        int port = refused_port();
        if (c.cert != "-")
        {
            first = serve(answer(tls_test_server::response("", listXml)), c.cert);
            port = first->port();
        }
        auto root = fetch_xml("/x", {local(port), local(fallback->port())}, quick());
        EXPECT_NE(root, nullptr) << c.what;
        EXPECT_EQ(fallback->connections(), ++expectedFallbackHits) << c.what;
    }
    // A good list server: the fallback is not asked.
    auto good = serve(answer(tls_test_server::response("", listXml)));
    EXPECT_NE(fetch_xml("/x", {local(good->port()), local(fallback->port())}, quick()), nullptr);
    // An unchanged count shows a working list host keeps the fallback out of the fetch.
    EXPECT_EQ(fallback->connections(), expectedFallbackHits);
    // Both failing: nothing, after one try each.
    auto bad = serve(answer(tls_test_server::response("", listXml)), "selfsigned");
    EXPECT_EQ(fetch_xml("/x", {local(refused_port()), local(bad->port())}, quick()), nullptr);
    // The bad fallback sees a single connection, so after both hosts fail the fetch gives up
    // without retrying.
    EXPECT_EQ(bad->connections(), 1);
}

TEST_F(https, host_names_are_checked_and_sent)
{
    addrinfo hints{}, *found = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    ASSERT_EQ(getaddrinfo("localhost", "443", &hints, &found), 0);
    // The test needs the first address of "localhost" to be IPv4; the order depends on the
    // machine's resolver, hence the skip.
    const bool v4First = found->ai_family == AF_INET;
    freeaddrinfo(found);
    if (!v4First) GTEST_SKIP() << "localhost resolves to IPv6 first here";
    auto server = serve(answer(tls_test_server::response("", listXml)));
    EXPECT_NE(get_xml_once("/x", {"localhost", server->port()}, quick()), nullptr);
    // last_server_name is the name the client sent during the handshake, so the host name must be
    // passed to TLS as well as checked.
    EXPECT_EQ(server->last_server_name(), "localhost");
    auto wrong = serve(answer(tls_test_server::response("", listXml)), "wrongname");
    // The "wrongname" certificate does not match "localhost", so verification fails and nothing is
    // returned.
    EXPECT_EQ(get_xml_once("/x", {"localhost", wrong->port()}, quick()), nullptr);
}

TEST_F(https, a_stop_ends_the_attempt_and_the_fetch)
{
    auto server = serve([](tls_connection& c) { c.stall(); });
    auto fallback = serve(answer(tls_test_server::response("", listXml)));
    std::atomic<bool> stop{false};
    https_limits limits;
    // should_stop is polled during the fetch; the stalled server keeps it waiting on a read until
    // the flag flips.
    limits.should_stop = [&] { return stop.load(); };
    std::thread asker(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stop = true;
        });
    // No read time-out is set short here: only the request to stop ends the wait, and no host is
    // tried after it.
    EXPECT_EQ(fetch_xml("/x", {local(server->port()), local(fallback->port())}, limits), nullptr);
    asker.join();
    // Zero connections on the fallback shows the stop ends the whole fetch, not only the current
    // host.
    EXPECT_EQ(fallback->connections(), 0);
}

TEST(https_resolver, a_look_up_that_never_answers_is_given_up)
{
    // Name look-ups cannot be interrupted: the wait for one ends at its time limit or at a stop.
    auto hung = [] { std::this_thread::sleep_for(std::chrono::seconds(3)); };
    const auto start = std::chrono::steady_clock::now();
    // A three-second job under a 300 ms limit returns false.
    EXPECT_FALSE(run_with_time_limit(hung, 300, nullptr));
    // A stop that already reports true ends the wait at once, although the limit is 60 seconds.
    EXPECT_FALSE(run_with_time_limit(hung, 60000, [] { return true; }));
    // Both calls together returning within two seconds show that neither waited for the hung job
    // to finish.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A job that finishes within its limit returns true.
    EXPECT_TRUE(run_with_time_limit([] {}, 300, nullptr));
}
