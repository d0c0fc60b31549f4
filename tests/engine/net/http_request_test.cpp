#include "engine/net/http_request.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/scene/scene_tree.h"
#include "tests/support/self_signed_certificate.h"
#include "tests/support/warning_capture.h"

namespace {

// A small web service on the loopback address, in the manner of the lobby service.
class LoopbackService {
public:
    // Routes are registered before the listening thread starts, and the constructor returns once
    // the server reports that it is running, so a test may send a request at once. Handlers that
    // capture `this` need the object to stay where it is until the destructor has joined the
    // thread.
    LoopbackService() {
        server.Get("/v1/rooms/ABC", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Room", "yes");
            res.set_content(R"({"room":{"code":"ABC","players":[]}})", "application/json");
        });
        server.Post("/v1/rooms", [](const httplib::Request& req, httplib::Response& res) {
            // Echoes both headers and the body in one string, so a single comparison in the client
            // shows what arrived here.
            String seen = "type=" + req.get_header_value("Content-Type") +
                          ";auth=" + req.get_header_value("Authorization") + ";body=" + req.body;
            res.status = 201;
            res.set_content(seen, "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content(R"({"error":"room_not_found"})", "application/json");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Far longer than the 200 ms timeout the test sets, and longer than the 700 ms it
            // allows in all, so a client that waited for this answer would be noticed.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            res.set_content("late", "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(String(100000, 'x'), "text/plain");
        });
        server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            // No length announced up front: only counting what arrives can stop it.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // Twenty chunks of 10000 bytes make 200000 in all. Against the test's limit of
                // 65536, the seventh chunk is the first to cross it, at 70000 bytes.
                if (offset >= 200000) {
                    sink.done();
                    return true;
                }
                String chunk(10000, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server.Get("/redirect",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/target"); });
        server.Get("/target", [this](const httplib::Request&, httplib::Response& res) {
            // Stays at zero as long as the client does not follow the redirect.
            ++target_hits;
            res.set_content("{}", "application/json");
        });
        server.Post("/v1/rooms/ABC/leave", [this](const httplib::Request&, httplib::Response& res) {
            ++leave_hits;
            res.set_content("{}", "application/json");
        });
        // The system picks a free port, and binding before the thread starts means `port` is set
        // before a test can call `url`.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackService() {
        // Stopping makes `listen_after_bind` return, without which the join would wait forever.
        // The join also keeps handlers from touching the counters once they are destroyed.
        server.stop();
        thread.join();
    }
    String url(const String& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::atomic<int> target_hits{0};
    std::atomic<int> leave_hits{0};
};

// `result` starts as RESULT_SUCCESS, so it cannot show by itself that no answer came; `done` does,
// as it is set by the completion signal alone.
struct Answer {
    bool done = false;
    HTTPRequest::Result result = HTTPRequest::RESULT_SUCCESS;
    int64_t status = 0;
    std::vector<String> headers;
    String body;
};

// Polls the request as the frame loop would, until it answered or 3 seconds passed.
Answer fetch(HTTPRequest& http, const String& url, const std::vector<String>& headers = {},
             HTTPRequest::Method method = HTTPRequest::METHOD_GET, const String& body = String()) {
    Answer a;
    http.request_completed.connect([&](HTTPRequest::Result r, int64_t s, std::vector<String> h, String b) {
        a = {true, r, s, std::move(h), std::move(b)};
    });
    // A request that cannot start answers on a later frame as well, and that answer is what callers read.
    (void)http.request(url, headers, method, body);
    EXPECT_FALSE(a.done);  // never from inside `request`
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!a.done && std::chrono::steady_clock::now() < end) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The slot writes to the local `a`, so it must be gone before this function returns. Tests
    // also reuse one HTTPRequest for several fetches, each with its own slot.
    http.request_completed.disconnect_all();
    return a;
}

// Compares whole lines, so name, case and spacing must all match, as in "X-Room: yes".
bool has_header(const Answer& a, const String& line) {
    return std::find(a.headers.begin(), a.headers.end(), line) != a.headers.end();
}

TEST(HTTPRequest, GetsTheStatusHeadersAndBody) {
    LoopbackService service;
    HTTPRequest http;
    Answer a = fetch(http, service.url("/v1/rooms/ABC"), {"Content-Type: application/json"});
    ASSERT_TRUE(a.done);
    EXPECT_EQ(a.result, HTTPRequest::RESULT_SUCCESS);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, R"({"room":{"code":"ABC","players":[]}})");
    EXPECT_TRUE(has_header(a, "X-Room: yes"));

    // A 404 is still a completed transfer: `result` tells whether the exchange worked, `status`
    // what the server answered. This also shows that one HTTPRequest can serve a second request.
    Answer missing = fetch(http, service.url("/missing"));
    EXPECT_EQ(missing.result, HTTPRequest::RESULT_SUCCESS);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, R"({"error":"room_not_found"})");
}

TEST(HTTPRequest, PostsAJsonBodyWithItsHeaders) {
    LoopbackService service;
    HTTPRequest http;
    Answer a = fetch(http, service.url("/v1/rooms"),
                     {"Content-Type: application/json", "Authorization: Bearer member-token"},
                     HTTPRequest::METHOD_POST, R"({"name":"Ash","protocol":11})");
    ASSERT_TRUE(a.done);
    EXPECT_EQ(a.status, 201);
    EXPECT_EQ(a.body, R"(type=application/json;auth=Bearer member-token;body={"name":"Ash","protocol":11})");
}

TEST(HTTPRequest, EndsTransfersThatRunTooLongOrTooBigAndRefusesRedirects) {
    LoopbackService service;
    HTTPRequest http;
    http.timeout_ms = 200;
    WarningCapture warnings;  // each of these failures is logged
    auto start = std::chrono::steady_clock::now();
    Answer slow = fetch(http, service.url("/slow"));
    EXPECT_EQ(slow.result, HTTPRequest::RESULT_TIMEOUT);
    // The bound lies between the 200 ms timeout and the 800 ms handler, which leaves a slow
    // machine 500 ms to spare.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));

    // The timeout is raised so that the size limit, not the clock, ends the next transfers.
    http.timeout_ms = 3000;
    http.body_size_limit = 65536;
    for (const char* path : {"/big", "/chunked"}) {
        SCOPED_TRACE(path);
        Answer big = fetch(http, service.url(path));
        EXPECT_EQ(big.result, HTTPRequest::RESULT_BODY_SIZE_LIMIT_EXCEEDED);
        // A body over the limit is withheld altogether rather than handed over cut short.
        EXPECT_TRUE(big.body.empty());
    }

    Answer moved = fetch(http, service.url("/redirect"));
    EXPECT_EQ(moved.result, HTTPRequest::RESULT_REDIRECT_REFUSED);
    EXPECT_EQ(moved.status, 302);
    EXPECT_EQ(service.target_hits.load(), 0);
    String log = fmt::format("{}", fmt::join(warnings.lines(), "\n"));
    EXPECT_NE(log.find("/slow failed"), String::npos) << log;
    EXPECT_NE(log.find("/chunked failed"), String::npos) << log;
}

TEST(HTTPRequest, RefusesAServerWhoseCertificateIsNotTrustedUnlessGivenAsExtra) {
    String dir =
        (std::filesystem::temp_directory_path() / ("quorvel_tls_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    String cert = dir + "/cert.pem", key = dir + "/key.pem";
    ASSERT_TRUE(write_self_signed_certificate(cert, key));
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    std::atomic<int> hits{0};
    server.Get("/v1/rooms/ABC", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("{}", "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    HTTPRequest http;
    WarningCapture warnings;
    const String url = "https://127.0.0.1:" + std::to_string(port) + "/v1/rooms/ABC";
    Answer a = fetch(http, url, {"Authorization: Bearer member-token"});
    ASSERT_TRUE(a.done);
    EXPECT_EQ(a.result, HTTPRequest::RESULT_TLS_HANDSHAKE_ERROR);
    EXPECT_EQ(hits.load(), 0);  // the request and its credential never reached the stranger
    EXPECT_EQ(warnings.lines().size(), 1u);

    // Given as an extra trusted certificate, the same server is reached; the system's stay trusted too.
    HTTPRequest::extra_trusted_certificates = cert;
    Answer trusted = fetch(http, url, {"Authorization: Bearer member-token"});
    // The setting is static and would outlive this test. Clearing it also lets the next fetch show
    // that the earlier success left no lasting trust behind.
    HTTPRequest::extra_trusted_certificates.clear();
    Answer again = fetch(http, url);
    server.stop();
    thread.join();
    std::filesystem::remove_all(dir);
    EXPECT_EQ(trusted.result, HTTPRequest::RESULT_SUCCESS);
    EXPECT_EQ(trusted.status, 200);
    EXPECT_EQ(again.result, HTTPRequest::RESULT_TLS_HANDSHAKE_ERROR);
    // Of the three fetches, the middle one alone got past the handshake to the handler.
    EXPECT_EQ(hits.load(), 1);
}

TEST(HTTPRequest, FailuresAreLoggedWithoutCredentials) {
    HTTPRequest http;
    http.timeout_ms = 1000;
    WarningCapture warnings;
    // Port 9 on loopback has nobody listening.
    Answer refused = fetch(http, "http://127.0.0.1:9/v1/rooms?token=query-secret",
                           {"Authorization: Bearer header-secret"}, HTTPRequest::METHOD_POST, "{}");
    Answer bad = fetch(http, "ftp://127.0.0.1/file", {"Authorization: Bearer header-secret"});
    // The CR LF would end the X-A header and start a second one. Nothing listens on this port
    // either, so RESULT_REQUEST_FAILED instead of RESULT_CANT_CONNECT tells the refused header
    // from a failed connection.
    Answer injected = fetch(http, "http://127.0.0.1:9/", {"X-A: b\r\nX-Evil: c"});
    String log = fmt::format("{}", fmt::join(warnings.lines(), "\n"));
    EXPECT_EQ(refused.result, HTTPRequest::RESULT_CANT_CONNECT);
    EXPECT_EQ(bad.result, HTTPRequest::RESULT_REQUEST_FAILED);
    EXPECT_EQ(injected.result, HTTPRequest::RESULT_REQUEST_FAILED);
    EXPECT_NE(log.find("http://127.0.0.1:9/v1/rooms"), String::npos) << log;
    // The word occurs in the query and in the Authorization values, so one search covers both
    // places.
    EXPECT_EQ(log.find("secret"), String::npos) << log;
    // User info and query are cut out, while scheme, host and path remain.
    EXPECT_EQ(HTTPRequest::describe_url("https://user:pw@lobby.test/v1?x=1"), "https://lobby.test/v1");
}

TEST(HTTPRequest, AFireAndForgetRequestGoesOutAndCleansUp) {
    LoopbackService service;
    SceneTree tree;
    Node* parent = new Node();
    tree.get_root()->add_child(parent);
    ASSERT_EQ(HTTPRequest::fire_and_forget(parent, service.url("/v1/rooms/ABC/leave"), {},
                                           HTTPRequest::METHOD_POST, "{}"),
              OK);
    // The request lives as a child of `parent` while it runs, so the child count tells the loop
    // below when it has finished.
    EXPECT_EQ(parent->get_child_count(), 1);
    tree.set_pause(true);  // leaving a room happens from the pause page too
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (parent->get_child_count() > 0 && std::chrono::steady_clock::now() < end) {
        // The tree moves on by a sixtieth of a second per pass, while the short sleep gives the
        // real server time to answer.
        tree.advance(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(service.leave_hits.load(), 1);
    EXPECT_EQ(parent->get_child_count(), 0);
}

}  // namespace
