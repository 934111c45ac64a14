#pragma once

#include <string>
#include <vector>

#include "app/results_model.h"

namespace quorvane {

enum class ExportFormat { csv, json_lines };

// The rows as the table shows them, headings first, for French spreadsheets: UTF-8 with a
// byte-order mark, ";" between fields, CRLF line ends, a field quoted when it holds ";", '"' or
// a line break. A field that begins with "=", "+", "-", "@", a tab or a carriage return starts
// with an apostrophe, so that no spreadsheet reads a scraped title as a formula.
std::string table_csv(const std::vector<ResultRow>& rows);

// One JSON object per row and per line, keyed by the column titles.
std::string table_json_lines(const std::vector<ResultRow>& rows);

std::string exported_table(const std::vector<ResultRow>& rows, ExportFormat format);

}  // namespace quorvane
