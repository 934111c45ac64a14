#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quorvane {

// The engine speaks UTF-8 std::string, the widgets QString; these are the one way across.

inline QString to_qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string to_utf8(const QString& text) {
    return text.toStdString();
}

}  // namespace quorvane
