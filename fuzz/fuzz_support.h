#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "services/text/unicode_text.h"

// Helpers shared by the fuzz targets: a failed property aborts, which libFuzzer reports as a
// crash with the input that caused it.
namespace quorvane::fuzz {

inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", property);
        std::abort();
    }
}

inline bool is_valid_utf8(std::string_view text) {
    return to_valid_utf8(text) == text;
}

}  // namespace quorvane::fuzz
