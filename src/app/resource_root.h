#pragma once

#include <filesystem>
#include <string_view>

namespace quorvane {

// The folder that holds config.json and assets/: the executable's own folder when
// config.json lies beside it (a build tree or an unpacked copy), else ../share/quorvane from
// the executable's folder when config.json lies there (an installed tree, wherever its prefix
// is), otherwise the data folder <prefix>/share/quorvane of the configured prefix. Needs a
// QCoreApplication; settled on first use.
const std::filesystem::path& resource_root();

// The resource root joined with a path relative to it, written with forward slashes
// ("config.json", "assets/icons/quorvane.ico").
std::filesystem::path resource_path(std::string_view relative);

}  // namespace quorvane
