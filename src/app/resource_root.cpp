#include "app/resource_root.h"

#include <QCoreApplication>
#include <system_error>

namespace quorvane {

namespace {

std::filesystem::path find_resource_root() {
    const std::filesystem::path executable_dir =
        QCoreApplication::applicationDirPath().toStdU16String();
    std::error_code ignored;
    if (std::filesystem::exists(executable_dir / "config.json", ignored)) {
        return executable_dir;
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
