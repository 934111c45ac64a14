#pragma once

class QCoreApplication;

namespace quorvane {

// Gives Qt's own texts (standard buttons, the file dialog, the context menus of text fields) in
// French from Qt's translations folder, since the program's own texts are French whatever the
// system's language. False, with nothing changed, when Qt's French translation is not installed.
bool install_qt_translations(QCoreApplication& application);

}  // namespace quorvane
