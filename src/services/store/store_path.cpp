#include <cstdlib>

#include "services/store/store.h"

namespace quorvane {

namespace {

std::filesystem::path environment_path(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

std::filesystem::path default_store_path() {
#ifdef _WIN32
    const std::filesystem::path local = environment_path("LOCALAPPDATA");
    return local.empty() ? local : local / "Quorvane" / "quorvane.sqlite3";
#else
    // A relative XDG_DATA_HOME is invalid and is ignored, as the XDG base directory rules say.
    std::filesystem::path data = environment_path("XDG_DATA_HOME");
    if (data.empty() || data.is_relative()) {
        const std::filesystem::path home = environment_path("HOME");
        if (home.empty()) {
            return {};
        }
        data = home / ".local" / "share";
    }
    return data / "quorvane" / "quorvane.sqlite3";
#endif
}

}  // namespace quorvane
