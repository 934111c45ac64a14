#pragma once

#include <memory>

#include "cli/options.h"
#include "services/store/store.h"

namespace quorvane::cli {

// The store of --db FILE, else the one at its default place (its folder made when missing).
// Null after a message on stderr when it cannot be opened.
std::unique_ptr<Store> open_store(const Options& options);

}  // namespace quorvane::cli
