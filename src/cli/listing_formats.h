#pragma once

#include <ostream>
#include <vector>

#include "models/listing.h"

namespace quorvane::cli {

// A header of the twelve field names, then one RFC 4180 record per listing.
void write_csv(std::ostream& out, const std::vector<Listing>& listings);

// The results table as the desktop program shows it: the ten column headings and each
// listing's row, in columns padded to their widest cell. Characters that would act on the
// terminal (controls, bidirectional controls) show as U+FFFD (terminal_safe).
void write_table(std::ostream& out, const std::vector<Listing>& listings);

}  // namespace quorvane::cli
