#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/listing.h"

namespace quorvane::cli {

// The names of a listing's twelve fields, in the record's order, and their values as text.
extern const std::array<std::string_view, 12> LISTING_FIELD_NAMES;
std::array<std::string, 12> listing_fields(const Listing& listing);

// The ten column headings of the results table.
extern const std::array<std::string_view, 10> COLUMN_HEADINGS;

// What the CSV of write_csv begins with, then its records.
inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
void write_csv_record(std::ostream& out, std::span<const std::string_view> fields);

// Rows of cells made terminal_safe, in columns padded to their widest cell.
void write_padded_rows(std::ostream& out, std::vector<std::vector<std::string>> rows);

// CSV as spreadsheets with French settings open it: UTF-8 with a byte-order mark, a header of
// the twelve field names in the record's order, then one record per listing; cells separated
// by ";", quoted as RFC 4180 says, records ended by CRLF. A cell that begins with =, +, -, @,
// a tab or a carriage return gets a leading apostrophe, so that no cell runs as a formula.
void write_csv(std::ostream& out, const std::vector<Listing>& listings);

// The results table as the desktop program shows it: the ten column headings and each
// listing's row, in columns padded to their widest cell. Characters that would act on the
// terminal (controls, bidirectional controls) show as U+FFFD (terminal_safe).
void write_table(std::ostream& out, const std::vector<Listing>& listings);

inline constexpr std::string_view DEFAULT_LISTING_FORMAT = "jsonl";

// Listings written in the format a --format option named as they come: "csv", "table", else one
// JSON object per line. The table's columns are padded to their widest cell, so it is written
// only by finish; the other formats are written as listings are added and need not be held.
class ListingWriter {
  public:
    ListingWriter(std::ostream& out, std::string_view format);
    void add(const Listing& listing);
    void finish();

  private:
    enum class Format { jsonl, csv, table };

    std::ostream& out_;
    Format format_;
    std::vector<std::vector<std::string>> table_rows_;
};

// Every listing through a ListingWriter.
void write_listings(std::ostream& out, std::string_view format,
                    const std::vector<Listing>& listings);

}  // namespace quorvane::cli
