#include "app/message_box.h"

namespace quorvane {

namespace {

QString to_qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

void show_message_box(QWidget* parent, QMessageBox::Icon icon, std::string_view title,
                      std::string_view text) {
    QMessageBox box(icon, to_qstring(title), to_qstring(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace quorvane
