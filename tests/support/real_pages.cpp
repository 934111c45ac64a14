/*
 * Locates and reads saved pages, with the folder check, the reader and the listing all starting
 * from the same directory.
 */
#include "support/real_pages.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorvane::testing {

std::filesystem::path real_pages_dir() {
    return QUORVANE_REAL_PAGES_DIR;
}

bool have_real_pages() {
    std::error_code error;
    // The error_code overload gives false for a missing folder instead of throwing.
    return std::filesystem::is_directory(real_pages_dir(), error);
}

std::string read_real_page(const std::string& name) {
    const std::filesystem::path path = real_pages_dir() / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream bytes;
    // An empty file sets failbit on bytes, yet str() still returns an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::filesystem::path> real_page_files() {
    std::vector<std::filesystem::path> files;
    // Throws if the folder is missing, so call have_real_pages() first; subfolders are not
    // entered, and entries come in unspecified order, hence the sort.
    for (const auto& entry : std::filesystem::directory_iterator(real_pages_dir())) {
        if (entry.path().extension() == ".html") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace quorvane::testing
