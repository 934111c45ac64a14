#include "app/progress_message.h"

#include <QStringList>
#include <string_view>

#include "app/qt_text.h"

namespace quorvane {

namespace {

constexpr std::size_t SHOWN_STATUS_COUNT = 4;
// The engine's status of a platform whose work has not ended.
constexpr std::string_view RUNNING_STATUS = "recherche en cours...";

}  // namespace

QString progress_message(const StatusEntries& statuses) {
    const std::size_t first =
        statuses.size() > SHOWN_STATUS_COUNT ? statuses.size() - SHOWN_STATUS_COUNT : 0;
    QStringList parts;
    for (std::size_t i = first; i < statuses.size(); ++i) {
        parts << to_qstring(statuses[i].first + ": " + statuses[i].second);
    }
    QString message = parts.join(QStringLiteral(" | "));
    QStringList running;
    for (const auto& [platform, status] : statuses) {
        if (status == RUNNING_STATUS) {
            running << to_qstring(platform);
        }
    }
    if (!running.isEmpty()) {
        message += QStringLiteral("\nEn cours : ") + running.join(QStringLiteral(", "));
    }
    return message;
}

}  // namespace quorvane
