#include "app/progress_message.h"

#include <QStringList>

#include "app/qt_text.h"

namespace quorvane {

namespace {

constexpr std::size_t SHOWN_STATUS_COUNT = 4;

}  // namespace

QString progress_message(const StatusEntries& statuses) {
    const std::size_t first =
        statuses.size() > SHOWN_STATUS_COUNT ? statuses.size() - SHOWN_STATUS_COUNT : 0;
    QStringList parts;
    for (std::size_t i = first; i < statuses.size(); ++i) {
        parts << to_qstring(statuses[i].first + ": " + statuses[i].second);
    }
    return parts.join(QStringLiteral(" | "));
}

}  // namespace quorvane
