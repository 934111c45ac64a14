#pragma once

#include <QString>

#include "services/engine/platform_report.h"

namespace quorvane {

// The progress text for the engine's platform reports: the last four in the engine's order,
// each "{label}: {status}", joined by " | ", then on a line of its own "En cours : " and every
// platform still searching. Empty for no reports.
QString progress_message(const PlatformReports& reports);

}  // namespace quorvane
