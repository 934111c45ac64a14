#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "models/listing.h"

namespace quorvane::cli {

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

// The listings in the format a --format option named: "csv", "table", else one JSON object
// per line.
void write_listings(std::ostream& out, std::string_view format,
                    const std::vector<Listing>& listings);

}  // namespace quorvane::cli
