#pragma once

#include "cli/options.h"

// The commands of quorvane-cli. Each runs on arguments that Options::parse has checked and
// returns the process exit status (write_exit_statuses): 0 on success, 1 for any other
// failure (after a message on stderr) and, for search and watch --once, 3 when every
// platform failed.
namespace quorvane::cli {

extern const Command CLASSIFY_COMMAND;
extern const Command SEARCH_COMMAND;
extern const Command EXTRACT_COMMAND;
extern const Command ADPAGE_COMMAND;
extern const Command CANDIDATES_COMMAND;
extern const Command PLAN_COMMAND;
extern const Command WATCH_COMMAND;
extern const Command SEARCHES_COMMAND;
extern const Command HISTORY_COMMAND;

}  // namespace quorvane::cli
