#pragma once

#include <QString>
#include <array>

class QWidget;

namespace quorvane {

// The colours of the program's windows.
inline constexpr const char* BG = "#141414";
inline constexpr const char* PANEL = "#202020";
inline constexpr const char* ORANGE = "#ff8c00";
inline constexpr const char* FG = "#f2f2f2";
inline constexpr const char* MUTED = "#a8a8a8";
inline constexpr const char* TABLE_BG = "#111";
inline constexpr const char* TABLE_HEADING_BG = "#303030";
inline constexpr const char* TABLE_SELECTED_BG = "#7a4300";
inline constexpr const char* ERROR_FG = "#ff6b5a";  // unreadable input, failed platform

inline constexpr const char* FONT_FAMILY = "Segoe UI";
// Where "Segoe UI" is missing: faces of about its width, so the fixed-width filter panel keeps
// its texts whole (DejaVu Sans, the usual Linux face, is a tenth wider).
inline constexpr std::array<const char*, 4> FONT_FALLBACKS{"Selawik", "Noto Sans", "Open Sans",
                                                           "DejaVu Sans Condensed"};

// Object names that the style sheet gives a look to.
namespace style_role {
inline constexpr const char* WINDOW_HEADING = "windowHeading";
inline constexpr const char* PANEL = "panel";  // filter panel, quick-brand grid, statistics
inline constexpr const char* PANEL_HEADING = "panelHeading";
inline constexpr const char* SMALL_PANEL_HEADING = "smallPanelHeading";
inline constexpr const char* STAT_CAPTION = "statCaption";
inline constexpr const char* STAT_VALUE = "statValue";
inline constexpr const char* RESULTS_LABEL = "resultsLabel";
inline constexpr const char* STATUS_LINE = "statusLine";
inline constexpr const char* PROGRESS_HEADING = "progressHeading";
inline constexpr const char* PROGRESS_NOTE = "progressNote";
inline constexpr const char* GENERATOR_TEXT = "generatorText";
}  // namespace style_role

// Selects the Fusion style with the program's palette for the whole application; if Fusion
// is missing the default look stays.
void apply_application_theme();

// The style sheet of the main window and of every window it owns.
QString window_style_sheet();

}  // namespace quorvane
