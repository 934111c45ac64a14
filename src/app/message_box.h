#pragma once

#include <QMessageBox>
#include <string_view>

namespace quorvane {

// Shows a modal message box over `parent` and waits until the user closes it. The text is
// shown as plain text, as it may come from a scraped page.
void show_message_box(QWidget* parent, QMessageBox::Icon icon, std::string_view title,
                      std::string_view text);

}  // namespace quorvane
