/*
 * Writes listings as JSON lines, CSV or an aligned table. ListingWriter takes them one at a time:
 * it writes JSON and CSV at once, but holds table rows until finish, since the widths depend on
 * every row. write_listings wraps the whole sequence for a ready list, and write_csv and
 * write_table call it with a fixed format. The record and row helpers also serve other commands
 * with columns of their own.
 */
#include "cli/listing_formats.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "cli/listing_json.h"
#include "cli/terminal_text.h"
#include "services/text/unicode_text.h"

namespace quorvane::cli {

namespace {

constexpr std::string_view COLUMN_GAP = "  ";

constexpr char CSV_SEPARATOR = ';';
constexpr std::string_view CSV_RECORD_END = "\r\n";
// A spreadsheet reads a cell beginning with one of these as a formula (tab and carriage return
// because some strip them first); an apostrophe in front makes it text.
constexpr std::string_view FORMULA_STARTS = "=+-@\t\r";

// One CSV cell: neutralised when it could start a formula, quoted (RFC 4180) when it holds the
// separator, a quote or a line break.
std::string csv_field(std::string_view text) {
    std::string cell;
    // Only the first character counts, and numbers are not exempt: "-5" becomes "'-5".
    if (!text.empty() && FORMULA_STARTS.find(text.front()) != std::string_view::npos) {
        cell += '\'';
    }
    cell += text;
    // Checked after the apostrophe is added, so it ends up inside the quotes: =1;2 is written as
    // "'=1;2".
    if (cell.find_first_of(std::string{CSV_SEPARATOR, '"', '\r', '\n'}) == std::string::npos) {
        return cell;
    }
    std::string quoted = "\"";
    for (char c : cell) {
        quoted += c;
        // A quote inside a quoted cell is doubled: a"b becomes "a""b".
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

}  // namespace

// Must keep the order of listing_fields, since header and cells are matched by position only.
const std::array<std::string_view, 12> LISTING_FIELD_NAMES{
    "title",   "brand",    "model", "type", "price", "currency",
    "country", "platform", "state", "url",  "date",  "score",
};

// Headings for the cells of Listing::as_row, matched by position; the event table also counts on
// "Prix" being at index 4.
const std::array<std::string_view, 10> COLUMN_HEADINGS{
    "Titre", "Marque", "Modèle", "Type", "Prix", "Pays", "Origine", "Etat", "Date", "Lien",
};

// Returns strings of its own: a caller that makes views of them has to keep the array alive
// meanwhile.
std::array<std::string, 12> listing_fields(const Listing& l) {
    return {
        l.title,    l.brand, l.model, l.type, std::to_string(l.price), l.currency, l.country,
        l.platform, l.state, l.url,   l.date, std::to_string(l.score),
    };
}

void write_csv_record(std::ostream& out, std::span<const std::string_view> fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out << CSV_SEPARATOR;
        }
        out << csv_field(fields[i]);
    }
    out << CSV_RECORD_END;
}

void write_padded_rows(std::ostream& out, std::vector<std::vector<std::string>> rows) {
    std::vector<std::size_t> widths;
    for (auto& row : rows) {
        // Rows may differ in length; a new column starts with width 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Cleaned before it is measured, because the replacement can change the length.
            row[i] = terminal_safe(row[i]);
            widths[i] = std::max(widths[i], code_point_length(row[i]));
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                // Counted in code points, not bytes: "Modèle" is 6 wide although it takes 7 bytes
                // in UTF-8. The width is the maximum of its column, so the subtraction cannot go
                // below zero.
                line += std::string(widths[i] - code_point_length(row[i]), ' ');
                line += COLUMN_GAP;
            }
        }
        out << line << '\n';
    }
}

void write_csv(std::ostream& out, const std::vector<Listing>& listings) {
    write_listings(out, "csv", listings);
}

void write_table(std::ostream& out, const std::vector<Listing>& listings) {
    write_listings(out, "table", listings);
}

// A format other than "csv" and "table" is treated as JSON lines. The CSV header is written here,
// so it appears even if no listing follows.
ListingWriter::ListingWriter(std::ostream& out, std::string_view format)
    : out_(out),
      format_(format == "csv"     ? Format::csv
              : format == "table" ? Format::table
                                  : Format::jsonl) {
    if (format_ == Format::csv) {
        out_ << UTF8_BOM;
        write_csv_record(out_, LISTING_FIELD_NAMES);
    } else if (format_ == Format::table) {
        table_rows_.emplace_back(COLUMN_HEADINGS.begin(), COLUMN_HEADINGS.end());
    }
}

void ListingWriter::add(const Listing& listing) {
    switch (format_) {
        case Format::csv: {
            const auto fields = listing_fields(listing);
            const std::vector<std::string_view> cells(fields.begin(), fields.end());
            write_csv_record(out_, cells);
            break;
        }
        case Format::table: {
            // Copied into the writer, so the caller need not keep the listing.
            const auto row = listing.as_row();
            table_rows_.emplace_back(row.begin(), row.end());
            break;
        }
        case Format::jsonl:
            out_ << listing_json_line(listing) << '\n';
            break;
    }
}

// To be called once after the last add; it does nothing for CSV and JSON lines, which are already
// written.
void ListingWriter::finish() {
    if (format_ == Format::table) {
        write_padded_rows(out_, std::move(table_rows_));
        // A moved-from vector has no guaranteed content; clearing it makes a second finish write
        // no rows.
        table_rows_.clear();
    }
}

void write_listings(std::ostream& out, std::string_view format,
                    const std::vector<Listing>& listings) {
    ListingWriter writer(out, format);
    for (const Listing& listing : listings) {
        writer.add(listing);
    }
    writer.finish();
}

}  // namespace quorvane::cli
