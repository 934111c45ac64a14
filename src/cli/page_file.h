#pragma once

#include <optional>
#include <string>

#include "cli/options.h"

namespace quorvane::cli {

// The saved page named by the only positional argument, as UTF-8 text: read as UTF-8 (a
// leading byte-order mark dropped, invalid bytes as U+FFFD) unless --charset names another
// encoding. Nullopt after a message on stderr; `exit_status` then says why.
std::optional<std::string> read_page_file(const Options& options, int& exit_status);

}  // namespace quorvane::cli
