#include "cli/listing_formats.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "cli/terminal_text.h"
#include "services/text/unicode_text.h"

namespace quorvane::cli {

namespace {

constexpr std::array<std::string_view, 12> FIELD_NAMES{
    "title",   "brand",    "model", "type", "price", "currency",
    "country", "platform", "state", "url",  "date",  "score",
};

constexpr std::array<std::string_view, 10> COLUMN_HEADINGS{
    "Titre", "Marque", "Modèle", "Type", "Prix", "Pays", "Origine", "Etat", "Date", "Lien",
};

constexpr std::string_view COLUMN_GAP = "  ";

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

}  // namespace

void write_csv(std::ostream& out, const std::vector<Listing>& listings) {
    for (std::size_t i = 0; i < FIELD_NAMES.size(); ++i) {
        out << (i ? "," : "") << FIELD_NAMES[i];
    }
    out << "\r\n";
    for (const Listing& l : listings) {
        const std::array<std::string, 12> fields{
            l.title,    l.brand, l.model, l.type, std::to_string(l.price), l.currency, l.country,
            l.platform, l.state, l.url,   l.date, std::to_string(l.score),
        };
        for (std::size_t i = 0; i < fields.size(); ++i) {
            out << (i ? "," : "") << csv_field(fields[i]);
        }
        out << "\r\n";
    }
}

void write_table(std::ostream& out, const std::vector<Listing>& listings) {
    std::vector<std::array<std::string, 10>> rows;
    rows.reserve(listings.size() + 1);
    std::array<std::string, 10> headings;
    std::copy(COLUMN_HEADINGS.begin(), COLUMN_HEADINGS.end(), headings.begin());
    rows.push_back(headings);
    for (const Listing& listing : listings) {
        std::array<std::string, 10> row = listing.as_row();
        for (std::string& cell : row) {
            cell = terminal_safe(cell);
        }
        rows.push_back(std::move(row));
    }
    std::array<std::size_t, 10> widths{};
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], code_point_length(row[i]));
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                line += std::string(widths[i] - code_point_length(row[i]), ' ');
                line += COLUMN_GAP;
            }
        }
        out << line << '\n';
    }
}

}  // namespace quorvane::cli
