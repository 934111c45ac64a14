#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "models/listing.h"

namespace quorvane::cli {

// The names of a listing's twelve fields, in the record's order, and their values as text.
extern const std::array<std::string_view, 12> LISTING_FIELD_NAMES;
std::array<std::string, 12> listing_fields(const Listing& listing);

// One RFC 4180 record, ended by CRLF.
void write_csv_record(std::ostream& out, const std::vector<std::string>& fields);

// Rows of cells in columns padded to their widest cell (counted in code points).
void write_padded_rows(std::ostream& out, const std::vector<std::vector<std::string>>& rows);

// The ten column headings of the results table.
extern const std::array<std::string_view, 10> COLUMN_HEADINGS;

// A header of the twelve field names, then one RFC 4180 record per listing.
void write_csv(std::ostream& out, const std::vector<Listing>& listings);

// The results table as the desktop program shows it: the ten column headings and each
// listing's row, in columns padded to their widest cell.
void write_table(std::ostream& out, const std::vector<Listing>& listings);

}  // namespace quorvane::cli
