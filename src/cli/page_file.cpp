#include "cli/page_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "services/net/charset.h"
#include "services/text/unicode_text.h"

namespace quorvane::cli {

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// The whole file; nullopt with errno set when it cannot be opened or read (a directory, say).
std::optional<std::string> read_bytes(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, count);
    }
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        errno = error;
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::optional<std::string> read_page_file(const Options& options, int& exit_status) {
    const std::string& path = options.positional().front();
    const std::optional<std::string> bytes = read_bytes(path);
    if (!bytes) {
        std::cerr << "quorvane-cli: cannot read " << path << ": " << std::strerror(errno) << '\n';
        exit_status = EXIT_FAILED;
        return std::nullopt;
    }
    std::string_view content = *bytes;
    if (!options.has("charset")) {
        if (content.starts_with(UTF8_BOM)) {
            content.remove_prefix(UTF8_BOM.size());
        }
        return to_valid_utf8(content);
    }
    try {
        return decode_as(content, options.value_or("charset", ""));
    } catch (const std::invalid_argument& unknown) {
        std::cerr << "quorvane-cli: " << unknown.what() << '\n';
        exit_status = EXIT_USAGE;
        return std::nullopt;
    }
}

}  // namespace quorvane::cli
