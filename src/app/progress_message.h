#pragma once

#include <QString>

#include "services/engine/search_engine.h"

namespace quorvane {

// The progress text for the engine's platform statuses: the last four entries in map order,
// each "{label}: {status}", joined by " | ", then on a line of its own "En cours : " and every
// platform still searching. Empty for no entries.
QString progress_message(const StatusEntries& statuses);

}  // namespace quorvane
