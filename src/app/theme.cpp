/*
 * Gives the application its dark look in two layers: a palette set on the Fusion style, which
 * colours what Qt draws by itself, and a style sheet text that adds fonts, borders and the looks
 * of single widgets. Both take their colours from the constants of theme.h. Many rules of the
 * sheet select by object name, so a widget gets such a look only when its name is spelled as in
 * the rule.
 */
#include "app/theme.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>

namespace quorvane {

namespace {

// Entries and drop-down lists: a shade lighter than every background they sit on.
constexpr const char* FIELD_BG = "#2b2b2b";

}  // namespace

void apply_application_theme() {
    QStyle* fusion = QStyleFactory::create("Fusion");
    // QStyleFactory::create returns null when the style is not available; leaving here keeps the
    // palette untouched as well as the style.
    if (fusion == nullptr) {
        return;
    }
    // QApplication takes ownership of the style, so it is not deleted here and can still be read
    // on the next line.
    QApplication::setStyle(fusion);
    // Starting from Fusion's own palette keeps its values for the roles that are not set below.
    QPalette palette = fusion->standardPalette();
    // setColor without a colour group sets the active, inactive and disabled groups alike.
    palette.setColor(QPalette::Window, QColor(BG));
    palette.setColor(QPalette::WindowText, QColor(FG));
    palette.setColor(QPalette::Text, QColor(FG));
    palette.setColor(QPalette::ButtonText, QColor(FG));
    palette.setColor(QPalette::Base, QColor(FIELD_BG));
    palette.setColor(QPalette::AlternateBase, QColor(PANEL));
    palette.setColor(QPalette::Button, QColor(PANEL));
    palette.setColor(QPalette::Highlight, QColor(TABLE_SELECTED_BG));
    palette.setColor(QPalette::HighlightedText, QColor(FG));
    palette.setColor(QPalette::ToolTipBase, QColor(PANEL));
    palette.setColor(QPalette::ToolTipText, QColor(FG));
    palette.setColor(QPalette::PlaceholderText, QColor(MUTED));
    QApplication::setPalette(palette);
}

QString window_style_sheet() {
    // Family names are quoted because they contain spaces; the list runs from the preferred face
    // to the last fallback.
    QStringList families{QStringLiteral("\"%1\"").arg(FONT_FAMILY)};
    for (const char* fallback : FONT_FALLBACKS) {
        families << QStringLiteral("\"%1\"").arg(fallback);
    }
    const QString font = QStringLiteral("font-family: %1;").arg(families.join(", "));
    // The places are filled in the order of the arguments below: %1 is the font, %2 BG, up to %10
    // for ERROR_FG. One arg call fills them all in a single pass, so a new colour goes at the end
    // or the later numbers shift.
    return QStringLiteral(R"(
QWidget { %1 font-size: 10pt; }
QMainWindow, QWidget#centralArea, QFrame { background: %2; }
QLabel { color: %5; background: %2; }
QLabel#windowHeading { font-size: 18pt; font-weight: bold; color: %4; }
QFrame#panel, QFrame#panel QLabel { background: %3; }
QLabel#panelHeading { font-size: 13pt; font-weight: bold; color: %4; }
QLabel#smallPanelHeading { font-size: 11pt; font-weight: bold; color: %4; }
QLabel#statCaption { color: %6; }
QLabel#statValue { font-size: 12pt; font-weight: bold; color: %5; }
QLabel#resultsLabel { font-size: 12pt; font-weight: bold; color: %4; }
QLabel#statusLine { color: %6; }
QLabel#progressHeading { font-size: 14pt; font-weight: bold; color: %4; }
QLabel#progressNote { color: %6; }
QPushButton { padding: 6px; }
QLineEdit[unreadable="true"] { color: %10; border: 1px solid %10; }
QPushButton:focus, QLineEdit:focus, QComboBox:focus, QCheckBox:focus, QTreeView:focus {
    border: 1px solid %4; }
QCheckBox { color: %5; background: %2; }
QTreeView { font-size: 9pt; color: %5; background: %7; selection-background-color: %9; }
QTreeView::item:selected { background: %9; color: %5; }
QHeaderView::section { font-size: 9pt; font-weight: bold; color: %4; background: %8;
                       border: none; border-right: 1px solid %2; padding: 4px; }
QPlainTextEdit#generatorText { background: %7; color: %5; }
)")
        .arg(font, QLatin1String(BG), QLatin1String(PANEL), QLatin1String(ORANGE),
             QLatin1String(FG), QLatin1String(MUTED), QLatin1String(TABLE_BG),
             QLatin1String(TABLE_HEADING_BG), QLatin1String(TABLE_SELECTED_BG),
             QLatin1String(ERROR_FG));
}

}  // namespace quorvane
