/*
 * Makes two passes over the reports: the last few by position, then those still searching,
 * wherever they stand in the list.
 */
#include "app/progress_message.h"

#include <QStringList>

#include "app/qt_text.h"

namespace quorvane {

namespace {

constexpr std::size_t SHOWN_STATUS_COUNT = 4;

}  // namespace

QString progress_message(const PlatformReports& reports) {
    // Seven reports give first = 3, so indices 3 to 6 are shown; the comparison keeps the unsigned
    // subtraction from wrapping round.
    const std::size_t first =
        reports.size() > SHOWN_STATUS_COUNT ? reports.size() - SHOWN_STATUS_COUNT : 0;
    QStringList parts;
    for (std::size_t i = first; i < reports.size(); ++i) {
        parts << to_qstring(reports[i].platform + ": " + status_text(reports[i]));
    }
    QString message = parts.join(QStringLiteral(" | "));
    QStringList running;
    for (const PlatformReport& report : reports) {
        if (report.kind == PlatformOutcomeKind::searching) {
            running << to_qstring(report.platform);
        }
    }
    if (!running.isEmpty()) {
        message += QStringLiteral("\nEn cours : ") + running.join(QStringLiteral(", "));
    }
    return message;
}

}  // namespace quorvane
