#include "services/net/http_session.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "services/net/charset.h"
#include "services/net/cookie_jar.h"
#include "services/net/curl_library.h"
#include "services/net/url.h"

namespace quorvane {

namespace {

constexpr const char* USER_AGENT =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/124 Safari/537.36";
constexpr const char* ACCEPT_LANGUAGE_HEADER = "Accept-Language: fr-FR,fr;q=0.9,en;q=0.7";
constexpr const char* ALLOWED_PROTOCOLS = "http,https";
constexpr long MAX_CONNECTIONS = 32;
// Idle transfer handles kept for their open connections; more are closed when returned.
constexpr std::size_t MAX_IDLE_MULTIS = 16;
// How long one wait for network events may last before the idle and cancel checks run again;
// cancel() also wakes the wait at once.
constexpr int POLL_INTERVAL_MS = 100;

const std::string BODY_TOO_LARGE_TEXT = "réponse trop volumineuse (plus de " +
                                        std::to_string(MAX_BODY_BYTES / (1024 * 1024)) +
                                        " Mio une fois décompressée)";

std::string idle_timeout_text(std::chrono::milliseconds idle) {
    return "délai d'attente dépassé : aucune donnée reçue pendant " + std::to_string(idle.count()) +
           " ms";
}

// One mutex for each kind of data the share handle guards.
using ShareLocks = std::array<std::mutex, CURL_LOCK_DATA_LAST>;

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<ShareLocks*>(user)->at(data).lock();
}

void unlock_share(CURL*, curl_lock_data data, void* user) {
    static_cast<ShareLocks*>(user)->at(data).unlock();
}

// The state of one GET, seen by the curl callbacks on the calling thread.
struct Transfer {
    Transfer(const std::atomic<bool>& cancelled, const std::atomic<bool>& interrupted,
             std::chrono::milliseconds idle)
        : cancelled(cancelled), interrupted(interrupted), idle(idle) {}

    const std::atomic<bool>& cancelled;
    const std::atomic<bool>& interrupted;
    std::chrono::milliseconds idle;
    std::chrono::steady_clock::time_point last_activity = std::chrono::steady_clock::now();
    curl_off_t last_received = -1;
    std::string body;
    // Set when a callback stopped the transfer.
    HttpErrorKind abort_kind = HttpErrorKind::none;
    std::string abort_reason;

    void abort(HttpErrorKind kind, std::string reason) {
        abort_kind = kind;
        abort_reason = std::move(reason);
    }

    void note_activity() { last_activity = std::chrono::steady_clock::now(); }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.note_activity();
    if (transfer.body.size() + length > MAX_BODY_BYTES) {
        transfer.abort(HttpErrorKind::too_large, BODY_TOO_LARGE_TEXT);
        return 0;
    }
    transfer.body.append(data, length);
    return length;
}

// Called once the connection is ready, before each request goes out (redirects included):
// the wait for the answer starts here, not when connecting began.
int on_request_ready(void* user, char*, char*, int, int) {
    static_cast<Transfer*>(user)->note_activity();
    return CURL_PREREQFUNC_OK;
}

size_t on_header(char*, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->note_activity();
    return size * count;
}

// libcurl hands the header callback whole lines only, but its debug stream reports every TLS
// record as it arrives: a header trickling in byte by byte is activity too.
int on_debug(CURL*, curl_infotype type, char*, size_t, void* user) {
    if (type == CURLINFO_SSL_DATA_IN) {
        static_cast<Transfer*>(user)->note_activity();
    }
    return 0;
}

// Aborts on cancel() and when no byte arrived for the idle time-out. Curl's own low-speed
// limit measures an average rate instead, which a server dripping bytes would never trip
// while a real stall of the same length would pass unnoticed within a long average.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.cancelled.load() || transfer.interrupted.load()) {
        transfer.abort(HttpErrorKind::cancelled, std::string(CANCELLED_REQUEST_TEXT));
        return 1;
    }
    if (received != transfer.last_received) {
        transfer.last_received = received;
        transfer.note_activity();
    }
    if (std::chrono::steady_clock::now() - transfer.last_activity > transfer.idle) {
        transfer.abort(HttpErrorKind::timed_out, idle_timeout_text(transfer.idle));
        return 1;
    }
    return 0;
}

std::string ca_bundle_of(const HttpSettings& settings) {
    if (!settings.ca_bundle.empty()) {
        return settings.ca_bundle;
    }
    const char* from_environment = std::getenv("QUORVANE_CA_BUNDLE");
    return from_environment != nullptr ? from_environment : "";
}

HttpErrorKind kind_of(CURLcode result) {
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpErrorKind::timed_out;
        case CURLE_TOO_MANY_REDIRECTS:
            return HttpErrorKind::too_many_redirects;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpErrorKind::refused_scheme;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return HttpErrorKind::certificate;
        case CURLE_URL_MALFORMAT:
            return HttpErrorKind::bad_url;
        default:
            return HttpErrorKind::transport;
    }
}

std::vector<std::string> cookie_lines_of(const CurlApi& curl, CURL* easy) {
    curl_slist* list = nullptr;
    curl.info<CURLINFO_COOKIELIST>(easy, &list);
    std::vector<std::string> lines;
    for (const curl_slist* item = list; item != nullptr; item = item->next) {
        lines.emplace_back(item->data);
    }
    curl.slist_free_all(list);
    return lines;
}

// A multi handle that is not running a transfer, with the host it last talked to.
struct IdleMulti {
    std::string host;
    CURLM* multi;
};

}  // namespace

// libcurl supports sharing only its DNS cache between threads; cookies go through the
// session's own jar, and connections (TLS sessions with them) stay in multi handles that
// run one transfer at a time and are handed from one request to the next.
struct HttpSession::Impl {
    HttpSettings settings;
    // Set up at the first request: libcurl, then the handles below; `curl` stays null and
    // `setup_error` says why when that failed.
    std::once_flag setup_once;
    const CurlApi* curl = nullptr;
    std::string setup_error;
    CURLSH* share = nullptr;
    curl_slist* headers = nullptr;
    ShareLocks share_locks;
    CookieJar cookies;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> interrupted{false};
    std::mutex in_flight_lock;
    std::set<CURLM*> in_flight;  // multi handles of the transfers running now
    std::mutex idle_lock;
    std::vector<IdleMulti> idle;  // most recently returned last

    // Whether libcurl and the shared handles are ready, setting them up on the first call.
    bool set_up();
    HttpResponse get(const std::string& url, const RequestTimeouts& timeouts);
    void wake_in_flight();
    void set_options(CURL* easy, const std::string& url, const RequestTimeouts& timeouts,
                     Transfer& transfer, char* error_text) const;
    // Runs the transfer to its end; the failure of the multi interface itself, if any.
    std::optional<std::string> perform(CURLM* multi);
    // An idle multi handle, preferably one with a connection to `host`; a new one if none.
    CURLM* take_multi(const std::string& host);
    void give_back(CURLM* multi, std::string host);
};

std::string describe_status(const HttpResponse& response) {
    return "HTTP " + std::to_string(response.status) + " pour " + response.url;
}

HttpSession::HttpSession(HttpSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    impl_->settings.ca_bundle = ca_bundle_of(impl_->settings);
}

HttpSession::~HttpSession() {
    if (impl_->curl == nullptr) {
        return;
    }
    for (const IdleMulti& idle : impl_->idle) {
        impl_->curl->multi_cleanup(idle.multi);
    }
    impl_->curl->share_cleanup(impl_->share);
    impl_->curl->slist_free_all(impl_->headers);
}

HttpResponse HttpSession::get(const std::string& url, const RequestTimeouts& timeouts) {
    return impl_->get(url, timeouts);
}

void HttpSession::cancel() {
    impl_->cancelled = true;
    impl_->wake_in_flight();
}

bool HttpSession::cancelled() const {
    return impl_->cancelled.load();
}

void HttpSession::interrupt() {
    impl_->interrupted = true;
    impl_->wake_in_flight();
}

void HttpSession::resume() {
    impl_->interrupted = false;
}

bool HttpSession::interrupted() const {
    return impl_->interrupted.load();
}

bool HttpSession::Impl::set_up() {
    std::call_once(setup_once, [this] {
        const LoadedCurl& loaded = load_curl();
        if (loaded.api == nullptr) {
            setup_error = loaded.error;
            return;
        }
        const CurlApi& api = *loaded.api;
        share = api.share_init();
        headers = api.slist_append(nullptr, ACCEPT_LANGUAGE_HEADER);
        if (share == nullptr || headers == nullptr) {
            api.share_cleanup(share);
            api.slist_free_all(headers);
            setup_error = "libcurl: cannot create the HTTP session";
            return;
        }
        api.set_share<CURLSHOPT_LOCKFUNC>(share, lock_share);
        api.set_share<CURLSHOPT_UNLOCKFUNC>(share, unlock_share);
        api.set_share<CURLSHOPT_USERDATA>(share, &share_locks);
        api.set_share<CURLSHOPT_SHARE>(share, CURL_LOCK_DATA_DNS);
        curl = &api;
    });
    return curl != nullptr;
}

void HttpSession::Impl::wake_in_flight() {
    std::lock_guard lock(in_flight_lock);
    // A transfer in flight means that its thread set `curl` before taking the lock.
    for (CURLM* multi : in_flight) {
        curl->multi_wakeup(multi);
    }
}

void HttpSession::Impl::set_options(CURL* easy, const std::string& url,
                                    const RequestTimeouts& timeouts, Transfer& transfer,
                                    char* error_text) const {
    curl->set<CURLOPT_URL>(easy, url.c_str());
    curl->set<CURLOPT_SHARE>(easy, share);
    curl->set<CURLOPT_NOSIGNAL>(easy, 1L);
    curl->set<CURLOPT_ERRORBUFFER>(easy, error_text);
    curl->set<CURLOPT_PROTOCOLS_STR>(easy, ALLOWED_PROTOCOLS);
    curl->set<CURLOPT_REDIR_PROTOCOLS_STR>(easy, ALLOWED_PROTOCOLS);
    curl->set<CURLOPT_FOLLOWLOCATION>(easy, 1L);
    curl->set<CURLOPT_MAXREDIRS>(easy, MAX_REDIRECTS);
    curl->set<CURLOPT_SSL_VERIFYPEER>(easy, 1L);
    curl->set<CURLOPT_SSL_VERIFYHOST>(easy, 2L);
    curl->set<CURLOPT_USERAGENT>(easy, USER_AGENT);
    curl->set<CURLOPT_HTTPHEADER>(easy, headers);
    curl->set<CURLOPT_ACCEPT_ENCODING>(easy, "");
    curl->set<CURLOPT_COOKIEFILE>(easy, "");
    curl->set<CURLOPT_MAXCONNECTS>(easy, MAX_CONNECTIONS);
    curl->set<CURLOPT_CONNECTTIMEOUT_MS>(easy, static_cast<long>(timeouts.idle.count()));
    curl->set<CURLOPT_TIMEOUT_MS>(easy, static_cast<long>(timeouts.deadline.count()));
    curl->set<CURLOPT_WRITEFUNCTION>(easy, on_body);
    curl->set<CURLOPT_WRITEDATA>(easy, &transfer);
    curl->set<CURLOPT_HEADERFUNCTION>(easy, on_header);
    curl->set<CURLOPT_HEADERDATA>(easy, &transfer);
    curl->set<CURLOPT_PREREQFUNCTION>(easy, on_request_ready);
    curl->set<CURLOPT_PREREQDATA>(easy, &transfer);
    // The debug stream goes to on_debug alone, never to stderr.
    curl->set<CURLOPT_DEBUGFUNCTION>(easy, on_debug);
    curl->set<CURLOPT_DEBUGDATA>(easy, &transfer);
    curl->set<CURLOPT_VERBOSE>(easy, 1L);
    curl->set<CURLOPT_NOPROGRESS>(easy, 0L);
    curl->set<CURLOPT_XFERINFOFUNCTION>(easy, on_progress);
    curl->set<CURLOPT_XFERINFODATA>(easy, &transfer);
    if (!settings.proxy.empty()) {
        curl->set<CURLOPT_PROXY>(easy, settings.proxy.c_str());
        // Without it libcurl reads no_proxy / NO_PROXY and goes around the proxy it was given.
        curl->set<CURLOPT_NOPROXY>(easy, "");
    }
    if (!settings.ca_bundle.empty()) {
        curl->set<CURLOPT_CAINFO>(easy, settings.ca_bundle.c_str());
        curl->set<CURLOPT_CAPATH>(easy, nullptr);
    }
}

CURLM* HttpSession::Impl::take_multi(const std::string& host) {
    {
        std::lock_guard lock(idle_lock);
        if (!idle.empty()) {
            const auto same_host = std::find_if(idle.rbegin(), idle.rend(),
                                                [&](const IdleMulti& i) { return i.host == host; });
            const auto chosen =
                same_host != idle.rend() ? std::prev(same_host.base()) : std::prev(idle.end());
            CURLM* multi = chosen->multi;
            idle.erase(chosen);
            return multi;
        }
    }
    CURLM* multi = curl->multi_init();
    if (multi != nullptr) {
        // The handle's own limit is lower and would close connections worth keeping.
        curl->set_multi<CURLMOPT_MAXCONNECTS>(multi, MAX_CONNECTIONS);
    }
    return multi;
}

void HttpSession::Impl::give_back(CURLM* multi, std::string host) {
    CURLM* oldest = nullptr;
    {
        std::lock_guard lock(idle_lock);
        if (idle.size() >= MAX_IDLE_MULTIS) {
            oldest = idle.front().multi;
            idle.erase(idle.begin());
        }
        idle.push_back({std::move(host), multi});
    }
    // Closing its connections may wait on the network: not while other requests need the lock.
    curl->multi_cleanup(oldest);
}

std::optional<std::string> HttpSession::Impl::perform(CURLM* multi) {
    {
        std::lock_guard lock(in_flight_lock);
        in_flight.insert(multi);
    }
    std::optional<std::string> failure;
    int running = 1;
    while (running > 0) {
        const CURLMcode code = curl->multi_perform(multi, &running);
        if (code != CURLM_OK) {
            failure = curl->multi_strerror(code);
            break;
        }
        if (running > 0) {
            curl->multi_poll(multi, nullptr, 0, POLL_INTERVAL_MS, nullptr);
        }
    }
    std::lock_guard lock(in_flight_lock);
    in_flight.erase(multi);
    return failure;
}

HttpResponse HttpSession::Impl::get(const std::string& url, const RequestTimeouts& timeouts) {
    HttpResponse response;
    response.url = url;
    if (cancelled.load() || interrupted.load()) {
        response.error = CANCELLED_REQUEST_TEXT;
        response.error_kind = HttpErrorKind::cancelled;
        return response;
    }
    if (!set_up()) {
        response.error = setup_error;
        response.error_kind = HttpErrorKind::transport;
        return response;
    }
    // Links decoded from redirects may hold spaces and the like, which libcurl refuses.
    const std::string request = request_url(url);
    CURL* easy = curl->easy_init();
    CURLM* multi = take_multi(std::string(host_part(request)));
    if (easy == nullptr || multi == nullptr) {
        curl->easy_cleanup(easy);
        curl->multi_cleanup(multi);
        response.error = "libcurl: cannot create a transfer";
        response.error_kind = HttpErrorKind::transport;
        return response;
    }
    Transfer transfer(cancelled, interrupted, timeouts.idle);
    std::array<char, CURL_ERROR_SIZE> error_text{};
    set_options(easy, request, timeouts, transfer, error_text.data());
    const std::vector<std::string> cookies_before = cookies.lines(host_part(request));
    for (const std::string& line : cookies_before) {
        curl->set<CURLOPT_COOKIELIST>(easy, line.c_str());
    }
    curl->multi_add_handle(multi, easy);

    const std::optional<std::string> multi_failure = perform(multi);
    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl->multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            result = message->data.result;
        }
    }
    // Cookies set on the way (by a redirect, say) count even when the transfer failed.
    cookies.apply_changes(cookies_before, cookie_lines_of(*curl, easy));
    char* final_url = nullptr;
    curl->info<CURLINFO_EFFECTIVE_URL>(easy, &final_url);
    const std::string final_host(host_part(final_url != nullptr ? final_url : request.c_str()));
    if (multi_failure) {
        response.error = *multi_failure;
        response.error_kind = HttpErrorKind::transport;
    } else if (transfer.abort_kind != HttpErrorKind::none) {
        response.error = transfer.abort_reason;
        response.error_kind = transfer.abort_kind;
    } else if (result != CURLE_OK) {
        response.error = error_text[0] != '\0' ? error_text.data() : curl->easy_strerror(result);
        response.error_kind = kind_of(result);
    } else {
        char* content_type = nullptr;
        curl->info<CURLINFO_RESPONSE_CODE>(easy, &response.status);
        curl->info<CURLINFO_CONTENT_TYPE>(easy, &content_type);
        if (final_url != nullptr) {
            response.url = final_url;
        }
        if (content_type != nullptr) {
            response.content_type = content_type;
        }
        response.text = decode_body(transfer.body, response.content_type);
        if (response.is_error_status()) {
            response.error_kind = HttpErrorKind::http_status;
        }
    }
    curl->multi_remove_handle(multi, easy);
    curl->easy_cleanup(easy);
    if (multi_failure) {
        curl->multi_cleanup(multi);
    } else {
        give_back(multi, final_host);
    }
    return response;
}

}  // namespace quorvane
