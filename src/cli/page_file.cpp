#include "cli/page_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "services/net/charset.h"
#include "services/text/unicode_text.h"

namespace quorvane::cli {

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// The whole file, read straight into its buffer; nullopt with errno set when it cannot be
// opened or read (a directory, say).
std::optional<std::string> read_bytes(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    // A regular file's size, and one byte more to meet its end, is read at once.
    struct stat status {};
    const bool sized = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    std::string bytes(sized ? static_cast<std::size_t>(status.st_size) + 1 : 65536, '\0');
    std::size_t size = 0;
    std::size_t count = 0;
    while ((count = std::fread(bytes.data() + size, 1, bytes.size() - size, file)) > 0) {
        size += count;
        if (size == bytes.size()) {
            bytes.resize(2 * size);
        }
    }
    bytes.resize(size);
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
    std::optional<std::string> bytes = read_bytes(path);
    if (!bytes) {
        std::cerr << "quorvane-cli: cannot read " << path << ": " << std::strerror(errno) << '\n';
        exit_status = EXIT_FAILED;
        return std::nullopt;
    }
    if (!options.has("charset")) {
        if (bytes->starts_with(UTF8_BOM)) {
            bytes->erase(0, UTF8_BOM.size());
        }
        return ensure_valid_utf8(std::move(*bytes));
    }
    try {
        return decode_as(*bytes, options.value_or("charset", ""));
    } catch (const std::invalid_argument& unknown) {
        std::cerr << "quorvane-cli: " << unknown.what() << '\n';
        exit_status = EXIT_USAGE;
        return std::nullopt;
    }
}

}  // namespace quorvane::cli
