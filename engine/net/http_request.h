#pragma once

#include <memory>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/signal.h"
#include "engine/scene/node.h"

// One HTTP request at a time over libcurl's multi interface, advanced a little every frame (also while
// the game is paused) so that the frame never waits on the network. The answer comes through
// `request_completed` on a later frame, never from inside `request`. TLS certificates and host names are
// always verified, redirects are refused, the whole request has a time-out and the answer's body a size
// cap. Header values (a bearer token among them) never reach any log.
class HTTPRequest : public Node {
    QCLASS(HTTPRequest, Node)
public:
    enum Method { METHOD_GET, METHOD_POST };
    enum Result {
        RESULT_SUCCESS,
        RESULT_CANT_RESOLVE,
        RESULT_CANT_CONNECT,
        RESULT_CONNECTION_ERROR,
        RESULT_TLS_HANDSHAKE_ERROR,
        RESULT_BODY_SIZE_LIMIT_EXCEEDED,
        RESULT_REDIRECT_REFUSED,
        RESULT_TIMEOUT,
        RESULT_REQUEST_FAILED,  // could not be started: a bad address, header or method
        RESULT_CANCELLED,
    };

    HTTPRequest();
    ~HTTPRequest() override;

    // A certificate file (PEM) trusted besides the system's, empty by default. Only tests and the co-op
    // test driver set it, for lobby services of their own on loopback; the game never does.
    static String extra_trusted_certificates;

    int timeout_ms = 10000;
    size_t body_size_limit = 65536;
    // Frees the node once the answer has been delivered, for requests nobody waits for.
    bool free_on_completion = false;

    // Starts a request; ERR_BUSY while one is under way. Headers are whole lines ("Name: value").
    [[nodiscard]] Error request(const String& url, const std::vector<String>& headers = {},
                                Method method = METHOD_GET, const String& body = String());
    // Sends a request from a node of its own under `parent` that frees itself when done.
    [[nodiscard]] static Error fire_and_forget(Node* parent, const String& url,
                                               const std::vector<String>& headers, Method method,
                                               const String& body = String());
    // Abandons the request under way; it completes with RESULT_CANCELLED on a later frame.
    void cancel_request();
    bool is_busy() const;

    // Advances the transfer; the frame calls it, tests may too.
    void poll();

    // result, HTTP status (0 without an answer), response header lines, body.
    Signal<Result, int64_t, std::vector<String>, String> request_completed;

    void _process(double delta) override;
    void _exit_tree() override;

    // How a failure is named in the warning log: the address without its query, never a header.
    static String describe_url(const String& url);

private:
    struct Transfer;
    void _finish(Result result, int64_t status);
    void _release();

    std::unique_ptr<Transfer> _t;
    bool _pending = false;  // a result waits for the next poll
    Result _pending_result = RESULT_SUCCESS;
    int64_t _pending_status = 0;
    std::vector<String> _pending_headers;
    String _pending_body;
};
