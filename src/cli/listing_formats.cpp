#include "cli/listing_formats.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "services/text/unicode_text.h"

namespace quorvane::cli {

namespace {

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

const std::array<std::string_view, 12> LISTING_FIELD_NAMES{
    "title",   "brand",    "model", "type", "price", "currency",
    "country", "platform", "state", "url",  "date",  "score",
};

const std::array<std::string_view, 10> COLUMN_HEADINGS{
    "Titre", "Marque", "Modèle", "Type", "Prix", "Pays", "Origine", "Etat", "Date", "Lien",
};

std::array<std::string, 12> listing_fields(const Listing& l) {
    return {
        l.title,    l.brand, l.model, l.type, std::to_string(l.price), l.currency, l.country,
        l.platform, l.state, l.url,   l.date, std::to_string(l.score),
    };
}

void write_csv_record(std::ostream& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out << (i ? "," : "") << csv_field(fields[i]);
    }
    out << "\r\n";
}

void write_padded_rows(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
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

void write_csv(std::ostream& out, const std::vector<Listing>& listings) {
    write_csv_record(out, {LISTING_FIELD_NAMES.begin(), LISTING_FIELD_NAMES.end()});
    for (const Listing& listing : listings) {
        const auto fields = listing_fields(listing);
        write_csv_record(out, {fields.begin(), fields.end()});
    }
}

void write_table(std::ostream& out, const std::vector<Listing>& listings) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(listings.size() + 1);
    rows.emplace_back(COLUMN_HEADINGS.begin(), COLUMN_HEADINGS.end());
    for (const Listing& listing : listings) {
        const auto row = listing.as_row();
        rows.emplace_back(row.begin(), row.end());
    }
    write_padded_rows(out, rows);
}

}  // namespace quorvane::cli
