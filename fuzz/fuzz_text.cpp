// Text classification on arbitrary bytes, made valid UTF-8 as the engine's decoding does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "services/text/classify.h"
#include "services/text/normalize.h"
#include "services/text/price.h"
#include "services/text/unicode_text.h"

using quorvane::is_valid_utf8;
using quorvane::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = quorvane::to_valid_utf8({reinterpret_cast<const char*>(data), size});

    // Normalised text holds only [a-z0-9+ -] (what the aliases write is of the same kind) and
    // no run of spaces. It is not idempotent by its rules: trimming comes before other
    // characters become spaces ("x!" gives "x ", which a second pass trims), and an alias can
    // make the key of one before it ("president president lincoln" gives "president lincoln").
    const std::string normalized = quorvane::normalize(text);
    for (const char c : normalized) {
        require(
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == ' ' || c == '-',
            "normalize writes only [a-z0-9+ -]");
    }
    require(normalized.find("  ") == std::string::npos, "normalize collapses spaces");

    require(is_valid_utf8(quorvane::detect_brand(text)), "brand is valid UTF-8");
    require(is_valid_utf8(quorvane::detect_model(text)), "model is valid UTF-8");
    require(is_valid_utf8(quorvane::detect_type(text)), "type is valid UTF-8");
    require(quorvane::detect_type(text) == quorvane::detect_type_of_normalized(normalized),
            "detect_type normalises once");
    require(quorvane::extract_price(text) >= 0, "a price is never negative");
    return 0;
}
