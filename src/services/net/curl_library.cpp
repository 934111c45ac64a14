#include "services/net/curl_library.h"

#include <dlfcn.h>

namespace quorvane {

namespace {

// libcurl's soname; the Debian package says which versions of it will do.
constexpr const char* LIBRARY_NAME = "libcurl.so.4";

std::string load_failure(const std::string& reason) {
    return "impossible de charger libcurl, nécessaire aux requêtes : " + reason;
}

// Fills `function` with the library's symbol `name`; false if the library lacks it.
template <typename Function>
bool resolve(void* library, const char* name, Function& function, std::string& missing) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        missing = name;
        return false;
    }
    // POSIX guarantees that a symbol's address converts back to the function's pointer.
    function = reinterpret_cast<Function>(symbol);
    return true;
}

bool resolve_all(void* library, CurlApi& api, std::string& missing) {
    return resolve(library, "curl_global_init", api.global_init, missing) &&
           resolve(library, "curl_easy_strerror", api.easy_strerror, missing) &&
           resolve(library, "curl_easy_init", api.easy_init, missing) &&
           resolve(library, "curl_easy_setopt", api.easy_setopt, missing) &&
           resolve(library, "curl_easy_getinfo", api.easy_getinfo, missing) &&
           resolve(library, "curl_easy_cleanup", api.easy_cleanup, missing) &&
           resolve(library, "curl_slist_append", api.slist_append, missing) &&
           resolve(library, "curl_slist_free_all", api.slist_free_all, missing) &&
           resolve(library, "curl_share_init", api.share_init, missing) &&
           resolve(library, "curl_share_setopt", api.share_setopt, missing) &&
           resolve(library, "curl_share_cleanup", api.share_cleanup, missing) &&
           resolve(library, "curl_multi_init", api.multi_init, missing) &&
           resolve(library, "curl_multi_setopt", api.multi_setopt, missing) &&
           resolve(library, "curl_multi_add_handle", api.multi_add_handle, missing) &&
           resolve(library, "curl_multi_perform", api.multi_perform, missing) &&
           resolve(library, "curl_multi_poll", api.multi_poll, missing) &&
           resolve(library, "curl_multi_wakeup", api.multi_wakeup, missing) &&
           resolve(library, "curl_multi_info_read", api.multi_info_read, missing) &&
           resolve(library, "curl_multi_remove_handle", api.multi_remove_handle, missing) &&
           resolve(library, "curl_multi_strerror", api.multi_strerror, missing) &&
           resolve(library, "curl_multi_cleanup", api.multi_cleanup, missing);
}

LoadedCurl load() {
    // Never closed: libcurl's global state lives until the process ends.
    void* library = dlopen(LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        return {nullptr, load_failure(reason != nullptr ? reason : LIBRARY_NAME)};
    }
    static CurlApi api;
    std::string missing;
    if (!resolve_all(library, api, missing)) {
        return {nullptr, load_failure(std::string(LIBRARY_NAME) + " n'a pas " + missing)};
    }
    // Once, while any other thread that needs libcurl waits for load_curl() to return.
    const CURLcode result = api.global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) {
        return {nullptr, load_failure(api.easy_strerror(result))};
    }
    return {&api, {}};
}

}  // namespace

const LoadedCurl& load_curl() {
    // Initialised once; callers from other threads meanwhile wait for it.
    static const LoadedCurl loaded = load();
    return loaded;
}

}  // namespace quorvane
