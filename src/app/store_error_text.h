#pragma once

#include <string>

#include "services/store/store_error.h"

namespace quorvane {

// A failure of the store in the window's words; SQLite's own (English) words follow as a
// detail where it gave any.
std::string store_error_text(const StoreFailure& failure);

}  // namespace quorvane
