/*
 * Turns the result rows into the text of an export, as CSV or as JSON lines. Both take titles and
 * order from RESULT_COLUMNS and rely on each row holding its cells in that same order. CSV cells
 * pass through csv_field for the formula guard and the quoting; JSON leaves escaping to the
 * library.
 */
#include "app/export.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string_view>

namespace quorvane {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view FORMULA_STARTS = "=+-@\t\r";

// The apostrophe goes in before the quoting test, so it ends up inside the quotes: -5;"a" becomes
// '-5;"a" and then "'-5;""a""". Empty text stays empty.
std::string csv_field(std::string_view text) {
    std::string field;
    if (!text.empty() && FORMULA_STARTS.find(text.front()) != std::string_view::npos) {
        field += '\'';
    }
    field += text;
    if (field.find_first_of(";\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

template <typename Cells>
void append_csv_line(std::string& out, const Cells& cells) {
    bool first = true;
    for (const auto& cell : cells) {
        if (!first) {
            out += ';';
        }
        first = false;
        out += csv_field(cell);
    }
    out += "\r\n";
}

}  // namespace

std::string table_csv(const std::vector<ResultRow>& rows) {
    std::string out(BYTE_ORDER_MARK);
    std::array<std::string_view, RESULT_COLUMNS.size()> titles;
    for (std::size_t i = 0; i < RESULT_COLUMNS.size(); ++i) {
        titles[i] = RESULT_COLUMNS[i].title;
    }
    append_csv_line(out, titles);
    for (const ResultRow& row : rows) {
        append_csv_line(out, row);
    }
    return out;
}

std::string table_json_lines(const std::vector<ResultRow>& rows) {
    std::string out;
    for (const ResultRow& row : rows) {
        // ordered_json keeps the keys in insertion order, that is column order; the plain json
        // type would sort them by name.
        nlohmann::ordered_json line = nlohmann::ordered_json::object();
        for (std::size_t i = 0; i < RESULT_COLUMNS.size(); ++i) {
            line[std::string(RESULT_COLUMNS[i].title)] = row[i];
        }
        // Scraped text may hold broken UTF-8: replaced, never a failed export.
        out += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += '\n';
    }
    return out;
}

std::string exported_table(const std::vector<ResultRow>& rows, ExportFormat format) {
    return format == ExportFormat::csv ? table_csv(rows) : table_json_lines(rows);
}

}  // namespace quorvane
