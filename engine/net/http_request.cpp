/*
 * Performs one HTTP request at a time through a libcurl multi handle, which poll() advances each
 * frame without blocking. request() builds a Transfer, whose callbacks collect the headers and
 * body; when curl reports the end, _finish moves the outcome into the _pending fields, frees the
 * Transfer and has poll() emit request_completed. Failed starts and cancellations fill the same
 * fields, but their signal waits for the next poll. The node is busy while it has either a
 * Transfer or a pending result.
 */
#include "engine/net/http_request.h"

#include <curl/curl.h>
#include <fmt/core.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>

#include "engine/core/log.h"

QCLASS_IMPL(HTTPRequest)

String HTTPRequest::extra_trusted_certificates;

namespace {

// Runs curl's global start once, on first use; a failure is remembered and makes every later
// request fail.
bool curl_ready() {
    static bool ok = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
        std::atexit(curl_global_cleanup);
        return true;
    }();
    return ok;
}

// A line break inside a URL or header could begin a new line in the request, so request() refuses
// such text.
bool clean_line(const String& text) {
    return text.find_first_of("\r\n") == String::npos;
}

}  // namespace

// Owns all that curl needs for one request. Curl holds raw pointers to this object and its header
// list, so it must stay at one address until the handles are gone.
struct HTTPRequest::Transfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    String url;
    String extra_trusted;
    String body;
    std::vector<String> response_headers;
    size_t limit = 0;
    bool over_limit = false;

    // The order matters: the easy handle leaves the multi handle before either is freed, and the
    // header list goes last because curl uses it without copying. Members may still be null when
    // request() gave up halfway.
    ~Transfer() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t write(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        // With a limit of 1000 and 900 bytes held, a chunk of 100 is kept and one of 200 is
        // refused whole.
        if (t->body.size() + n > t->limit) {
            // Curl reports the abort as a plain write error; this flag lets poll() name the real
            // cause.
            t->over_limit = true;
            return 0;  // aborts the transfer
        }
        t->body.append(data, n);
        return n;
    }

    // Adds the extra trusted certificates to the system's for this transfer's TLS connection.
    static CURLcode trust(CURL*, void* ssl_ctx, void* self) {
        auto* t = static_cast<Transfer*>(self);
        // The store still belongs to the TLS context, so it is not freed here.
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
        if (!store || X509_STORE_load_file(store, t->extra_trusted.c_str()) != 1)
            return CURLE_SSL_CACERT_BADFILE;
        return CURLE_OK;
    }

    static size_t header(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        String line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // A new status line (after an interim answer) starts the headers afresh.
        if (line.rfind("HTTP/", 0) == 0)
            t->response_headers.clear();
        else if (!line.empty() && t->response_headers.size() < 100)
            t->response_headers.push_back(line);
        // The full size is returned even for a line that was not kept, since curl takes any other
        // value as a failure.
        return n;
    }
};

HTTPRequest::HTTPRequest() {
    set_name("HTTPRequest");
    // Lobby requests go on while the game stands paused behind a menu.
    set_process_mode(PROCESS_MODE_ALWAYS);
}

HTTPRequest::~HTTPRequest() = default;

String HTTPRequest::describe_url(const String& url) {
    size_t end = url.find_first_of("?#");
    String shown = url.substr(0, end);
    // user:password@ before the host would be a credential too.
    size_t scheme = shown.find("://");
    size_t at = shown.find('@', scheme == String::npos ? 0 : scheme + 3);
    size_t slash = shown.find('/', scheme == String::npos ? 0 : scheme + 3);
    if (at != String::npos && (slash == String::npos || at < slash))
        shown = shown.substr(0, scheme == String::npos ? 0 : scheme + 3) + shown.substr(at + 1);
    return shown;
}

bool HTTPRequest::is_busy() const {
    return _t != nullptr || _pending;
}

Error HTTPRequest::request(const String& url, const std::vector<String>& headers, Method method,
                           const String& body) {
    if (is_busy()) return ERR_BUSY;
    // Records the failure for the next poll, so the caller gets the error code now and the signal
    // later, never from inside request().
    auto fail = [this](Error e) {
        _pending = true;
        _pending_result = RESULT_REQUEST_FAILED;
        _pending_status = 0;
        _pending_headers.clear();
        _pending_body.clear();
        return e;
    };
    if (!curl_ready()) return fail(ERR_CANT_CREATE);
    if (!clean_line(url) || (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0))
        return fail(ERR_INVALID_PARAMETER);
    for (const String& h : headers)
        if (!clean_line(h) || h.find(':') == String::npos) return fail(ERR_INVALID_PARAMETER);
    if (method == METHOD_GET && !body.empty()) return fail(ERR_INVALID_PARAMETER);

    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->limit = body_size_limit;
    t->multi = curl_multi_init();
    t->easy = curl_easy_init();
    if (!t->multi || !t->easy) return fail(ERR_CANT_CREATE);
    for (const String& h : headers) {
        curl_slist* next = curl_slist_append(t->headers, h.c_str());
        // A failed append leaves the old list intact, and the Transfer frees it.
        if (!next) return fail(ERR_OUT_OF_MEMORY);
        t->headers = next;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed; poll() reports a 3xx answer as RESULT_REDIRECT_REFUSED.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Curl takes 0 as no time limit, so the shortest allowed is 1 ms.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ms > 0 ? timeout_ms : 1));
    // Stops early when the server announces a larger size; Transfer::write catches bodies of
    // unannounced length.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(body_size_limit));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    if (!extra_trusted_certificates.empty()) {
        // A copy, so a change to the shared setting does not affect a transfer under way.
        t->extra_trusted = extra_trusted_certificates;
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Transfer::trust);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, t.get());
    }
    if (method == METHOD_POST) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The size must be set before the body is copied, or curl would stop at the first zero
        // byte.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
    if (curl_multi_add_handle(t->multi, e) != CURLM_OK) return fail(ERR_CANT_CREATE);
    // Only the pointer moves; the Transfer keeps the address given to curl.
    _t = std::move(t);
    return OK;
}

Error HTTPRequest::fire_and_forget(Node* parent, const String& url, const std::vector<String>& headers,
                                   Method method, const String& body) {
    if (!parent) return ERR_INVALID_PARAMETER;
    auto* node = new HTTPRequest();
    node->free_on_completion = true;
    parent->add_child(node);
    // Even a request that cannot start completes on a later frame, and the node goes with it.
    return node->request(url, headers, method, body);
}

void HTTPRequest::cancel_request() {
    // With no transfer running nothing changes, so a result already waiting keeps its own cause.
    if (!_t) return;
    _t.reset();
    _pending = true;
    _pending_result = RESULT_CANCELLED;
    _pending_status = 0;
    _pending_headers.clear();
    _pending_body.clear();
}

void HTTPRequest::_process(double) {
    poll();
}

void HTTPRequest::_exit_tree() {
    // Ends a running transfer without recording a result, so no signal follows for it.
    _t.reset();
}

void HTTPRequest::poll() {
    if (_pending) {
        // The result moves into locals and the flag is cleared before the signal, so a handler
        // finds the node idle and may call request(). No member is touched after the emit.
        _pending = false;
        Result r = _pending_result;
        int64_t status = _pending_status;
        std::vector<String> headers = std::move(_pending_headers);
        String body = std::move(_pending_body);
        _pending_headers.clear();
        _pending_body.clear();
        if (free_on_completion) queue_free();
        request_completed.emit(r, status, headers, body);
        return;
    }
    if (!_t) return;
    int running = 0;
    curl_multi_perform(_t->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(_t->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Stays 0 when no answer arrived.
        long status = 0;
        curl_easy_getinfo(_t->easy, CURLINFO_RESPONSE_CODE, &status);
        Result r;
        switch (msg->data.result) {
            case CURLE_OK:
                // An answer such as 404 or 500 is still RESULT_SUCCESS; callers must check the
                // status.
                r = (status >= 300 && status < 400) ? RESULT_REDIRECT_REFUSED : RESULT_SUCCESS;
                break;
            case CURLE_OPERATION_TIMEDOUT:
                r = RESULT_TIMEOUT;
                break;
            case CURLE_FILESIZE_EXCEEDED:
                r = RESULT_BODY_SIZE_LIMIT_EXCEEDED;
                break;
            case CURLE_WRITE_ERROR:
                r = _t->over_limit ? RESULT_BODY_SIZE_LIMIT_EXCEEDED : RESULT_CONNECTION_ERROR;
                break;
            case CURLE_COULDNT_RESOLVE_HOST:
                r = RESULT_CANT_RESOLVE;
                break;
            case CURLE_COULDNT_CONNECT:
                r = RESULT_CANT_CONNECT;
                break;
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
                r = RESULT_TLS_HANDSHAKE_ERROR;
                break;
            default:
                r = RESULT_CONNECTION_ERROR;
                break;
        }
        if (r != RESULT_SUCCESS)
            Log::warning(fmt::format("HTTP request to {} failed: {} (status {}).", describe_url(_t->url),
                                     curl_easy_strerror(msg->data.result), status));
        _finish(r, status);
        // _finish has freed the multi handle, and `msg` with it, so the loop must not go on.
        return;
    }
}

void HTTPRequest::_finish(Result result, int64_t status) {
    _pending = true;
    _pending_result = result;
    _pending_status = status;
    // Everything needed is moved out before the reset below destroys the Transfer.
    _pending_headers = std::move(_t->response_headers);
    // A refused redirect or an oversize answer carries no body worth reading.
    _pending_body = result == RESULT_SUCCESS ? std::move(_t->body) : String();
    _t.reset();
    // The transfer is gone before the signal, so a handler may start the next request at once.
    poll();
}
