#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace quorvane {

struct HttpSettings {
    std::string proxy;      // for every request, whatever no_proxy says; empty: libcurl's own
                            // https_proxy / HTTPS_PROXY / no_proxy handling
    std::string ca_bundle;  // PEM file replacing the system trust store; empty: QUORVANE_CA_BUNDLE
                            // if set, else the system store
};

// Bounds of one request. The idle time-out applies to the connection and to every wait for
// data (no byte for that long); the deadline to the whole transfer, redirects included.
// Over https every TLS record counts, also one that brings a part of a header line. Over plain
// http libcurl reports the headers one complete line at a time and no earlier, so there a
// server that takes longer than the idle time-out to finish one header line is cut even if
// its bytes trickle in meanwhile (the platforms are all served over https).
struct RequestTimeouts {
    std::chrono::milliseconds idle{14'000};
    std::chrono::milliseconds deadline{60'000};
};

inline constexpr std::size_t MAX_BODY_BYTES = 16 * 1024 * 1024;
inline constexpr long MAX_REDIRECTS = 10;
// The error of a request that cancel() ended.
inline constexpr std::string_view CANCELLED_REQUEST_TEXT = "requête annulée";

// What kind of failure ended a GET, for code to decide on; the text beside it is for people.
enum class HttpErrorKind {
    none,                // a response with a status below 400
    http_status,         // a response with a status from 400 to 599
    cancelled,           // HttpSession::cancel()
    timed_out,           // the idle time-out, the connection's or the whole transfer's deadline
    too_large,           // the decoded body would exceed MAX_BODY_BYTES
    too_many_redirects,  // more than MAX_REDIRECTS
    refused_scheme,      // a URL or redirect to a scheme other than http and https
    certificate,         // the server's certificate or host name did not verify
    bad_url,             // a URL that libcurl cannot parse
    transport,           // any other failure: proxy, connection, TLS, protocol
};

// The outcome of one GET. `error` is empty when a response arrived, whatever its status;
// otherwise it holds the failure's description (curl's own text, or the cap that was hit).
// `error_kind` says which failure it was, http_status included.
struct HttpResponse {
    std::string error;
    HttpErrorKind error_kind = HttpErrorKind::none;
    long status = 0;
    std::string url;           // final URL after redirects
    std::string content_type;  // as sent, empty if none
    std::string text;          // body decoded to UTF-8 (see charset.h)

    bool ok() const { return error.empty(); }
    bool is_error_status() const { return status >= 400 && status <= 599; }
};

// Description of a response with a bad status, naming the status and the URL.
std::string describe_status(const HttpResponse& response);

// One HTTP client session: cookies, DNS cache and open connections carry over from one
// request to the next; safe for concurrent get() calls from many threads. Follows up to
// MAX_REDIRECTS redirects over http and https only, always verifies certificates and host
// names, and sends exactly the User-Agent and Accept-Language headers of the program. URLs go
// out escaped as browsers send them (request_url in url.h). libcurl is loaded at the first
// request (curl_library.h); when it cannot be, every request fails with the reason.
// Failures come back as values in HttpResponse::error, never as exceptions.
class HttpSession {
  public:
    explicit HttpSession(HttpSettings settings = {});
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    HttpResponse get(const std::string& url, const RequestTimeouts& timeouts);

    // Aborts every request in flight and makes every later get() fail at once. Final.
    void cancel();
    bool cancelled() const;
    // The same until resume(): for stopping one search and running the next.
    void interrupt();
    void resume();
    bool interrupted() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
