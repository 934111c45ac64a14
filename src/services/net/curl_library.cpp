/*
 * Loads libcurl at run time and gives the program a table of its functions. The first request
 * opens the library, fills the table and runs libcurl's global initialisation through it, in that
 * order. Callers get either a pointer to the finished table or null with a reason in French.
 */
#include "services/net/curl_library.h"

#include "services/net/shared_library.h"

namespace quorvane {

namespace {

// libcurl's soname; the Debian package says which versions of it will do.
constexpr const char* LIBRARY_NAME = "libcurl.so.4";

std::string load_failure(const std::string& reason) {
    return "impossible de charger libcurl, nécessaire aux requêtes : " + reason;
}

// Stops at the first function that cannot be found, which may leave the table partly filled;
// load() then returns null instead of the table.
bool resolve_all(SharedLibrary& library, CurlApi& api) {
    return library.resolve("curl_global_init", api.global_init) &&
           library.resolve("curl_easy_strerror", api.easy_strerror) &&
           library.resolve("curl_easy_init", api.easy_init) &&
           library.resolve("curl_easy_setopt", api.easy_setopt) &&
           library.resolve("curl_easy_getinfo", api.easy_getinfo) &&
           library.resolve("curl_easy_cleanup", api.easy_cleanup) &&
           library.resolve("curl_slist_append", api.slist_append) &&
           library.resolve("curl_slist_free_all", api.slist_free_all) &&
           library.resolve("curl_share_init", api.share_init) &&
           library.resolve("curl_share_setopt", api.share_setopt) &&
           library.resolve("curl_share_cleanup", api.share_cleanup) &&
           library.resolve("curl_multi_init", api.multi_init) &&
           library.resolve("curl_multi_setopt", api.multi_setopt) &&
           library.resolve("curl_multi_add_handle", api.multi_add_handle) &&
           library.resolve("curl_multi_perform", api.multi_perform) &&
           library.resolve("curl_multi_poll", api.multi_poll) &&
           library.resolve("curl_multi_wakeup", api.multi_wakeup) &&
           library.resolve("curl_multi_info_read", api.multi_info_read) &&
           library.resolve("curl_multi_remove_handle", api.multi_remove_handle) &&
           library.resolve("curl_multi_strerror", api.multi_strerror) &&
           library.resolve("curl_multi_cleanup", api.multi_cleanup);
}

LoadedCurl load() {
    SharedLibrary library(LIBRARY_NAME);
    // Static because the returned pointer refers to it long after this function ends.
    static CurlApi api;
    if (!library.opened() || !resolve_all(library, api)) {
        return {nullptr, load_failure(library.error())};
    }
    // Once, while any other thread that needs libcurl waits for load_curl() to return.
    const CURLcode result = api.global_init(CURL_GLOBAL_DEFAULT);
    // The table is complete by now, so libcurl's own text can explain the failure.
    if (result != CURLE_OK) {
        return {nullptr, load_failure(api.easy_strerror(result))};
    }
    return {&api, {}};
}

}  // namespace

// A failure is kept like a success: later calls get the same reason and do not try to load again.
const LoadedCurl& load_curl() {
    // Initialised once; callers from other threads meanwhile wait for it.
    static const LoadedCurl loaded = load();
    return loaded;
}

}  // namespace quorvane
