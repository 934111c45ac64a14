#include <cstddef>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/commands.h"
#include "services/text/classify.h"
#include "services/text/normalize.h"
#include "services/text/price.h"
#include "services/text/unicode_text.h"

namespace quorvane::cli {

namespace {

nlohmann::ordered_json classification_of(const std::string& text) {
    nlohmann::ordered_json result;
    result["text"] = text;
    result["normalized"] = normalize(text);
    result["brand"] = detect_brand(text);
    result["model"] = detect_model(text);
    result["type"] = detect_type(text);
    result["price"] = extract_price(text);
    return result;
}

// Reads one JSON string per line and writes one JSON object per line, in the same order.
// A line that is not a JSON string is reported and skipped; the others are still written.
int run_classify(const Options&) {
    std::ios::sync_with_stdio(false);
    bool all_lines_read = true;
    std::string line;
    // Stops reading once standard output fails: nothing more could be written.
    for (std::size_t line_number = 1; std::cout && std::getline(std::cin, line); ++line_number) {
        // The JSON reader refuses invalid UTF-8, and pages often carry some.
        const auto value = nlohmann::json::parse(to_valid_utf8(line), nullptr, false);
        if (!value.is_string()) {
            std::cerr << "quorvane-cli classify: line " << line_number
                      << ": not a JSON string (expected a line such as \"Icom IC-7300 950 €\")\n";
            all_lines_read = false;
            continue;
        }
        std::cout << classification_of(value.get<std::string>()).dump() << '\n';
    }
    std::cout.flush();
    return all_lines_read ? 0 : EXIT_FAILED;
}

}  // namespace

const Command CLASSIFY_COMMAND{
    .name = "classify",
    .summary = "classify JSON strings read from standard input, one per line",
    .operands = "< lines-of-json-strings",
    .run = run_classify,
};

}  // namespace quorvane::cli
