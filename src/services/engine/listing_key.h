#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// The key by which two listings are recognised as the same ad: the URL cut before its first
// "?", every trailing "/" removed. Where the part before the "?" ends in ".php" (any case) the
// ad is named in the query, so the query is kept, cut before any "#" instead. Exact text: no
// case folding.
std::string listing_key(std::string_view url);

}  // namespace quorvane
