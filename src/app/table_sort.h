#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/results_model.h"

namespace quorvane {

// The sort key of a "Prix" cell: its first white-space separated word read as a whole
// decimal number with an optional sign; 0 when there is no such word or number.
std::int64_t price_sort_key(std::string_view cell);

// Sorts the rows stably by one column: "Prix" by price_sort_key, every other column by its
// lower-cased text in code-point order. Rows with equal keys keep their order in both
// directions.
void sort_rows(std::vector<ResultRow>& rows, std::size_t column, bool descending);

}  // namespace quorvane
