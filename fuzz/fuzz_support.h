#pragma once

#include <cstdio>
#include <cstdlib>

// Helpers shared by the fuzz targets: a failed property aborts, which libFuzzer reports as a
// crash with the input that caused it.
namespace quorvane::fuzz {

inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", property);
        std::abort();
    }
}

}  // namespace quorvane::fuzz
