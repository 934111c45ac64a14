#include "app/resource_root.h"

#include <QCoreApplication>
#include <system_error>

namespace quorvane {

namespace {

std::filesystem::path find_resource_root() {
    const std::filesystem::path executable_dir =
        QCoreApplication::applicationDirPath().toStdU16String();
    // The data folder as installed relative to the executable finds it under any prefix, also
    // in a package unpacked elsewhere.
    for (const std::filesystem::path& candidate :
         {executable_dir, executable_dir / QUORVANE_RELATIVE_RESOURCE_ROOT}) {
        std::error_code ignored;
        if (std::filesystem::exists(candidate / "config.json", ignored)) {
            return candidate.lexically_normal();
        }
    }
    return std::filesystem::path(QUORVANE_INSTALLED_RESOURCE_ROOT);
}

}  // namespace

const std::filesystem::path& resource_root() {
    static const std::filesystem::path root = find_resource_root();
    return root;
}

std::filesystem::path resource_path(std::string_view relative) {
    return resource_root() / std::filesystem::path(relative);
}

}  // namespace quorvane
