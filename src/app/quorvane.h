#pragma once

#include <QMainWindow>
#include <QString>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/export.h"
#include "app/filter_panel.h"
#include "app/results_table.h"
#include "app/search_details.h"
#include "app/search_run.h"
#include "app/sound_service.h"
#include "app/store_features.h"
#include "models/listing.h"
#include "services/engine/search_engine.h"

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QSettings;

namespace quorvane {

class GeneratorWindow;
class ProgressWindow;
class SearchDetailsWindow;

// The main window: the filter panel on the left, counters and the results table on the
// right, the table actions at the bottom. Owns the process's one search engine and sound
// service, and wires the parts: the panel's requests start a SearchRun, whose outcome fills
// the ResultsTable, the counters and the status texts.
class Quorvane : public QMainWindow {
    Q_OBJECT

  public:
    using Filters = FilterPanel::Fields;
    using SearchFunction = SearchRun::SearchFunction;

    // `sounds_enabled` is the configuration value of that name; `sound_output` says where the
    // cues come from and how they sound.
    // `memory`, when given, keeps the window's geometry and the column widths the user chose
    // from one run to the next; it must outlive the window.
    explicit Quorvane(const nlohmann::json& sounds_enabled = true,
                      EngineSettings engine_settings = {},
                      SoundOutput sound_output = system_sound_output(), QSettings* memory = nullptr,
                      const StoreSettings& store_settings = {});
    ~Quorvane() override;
    Quorvane(const Quorvane&) = delete;
    Quorvane& operator=(const Quorvane&) = delete;

    // Search run: does nothing while a search runs.
    void refresh_search();
    static std::optional<std::int64_t> _int_or_none(const QString& text);
    // Shows the rows and counters of `listings`; their deal marks follow.
    void populate(const std::vector<Listing>& listings);
    void reset_filters();
    void quick_brand(const QString& brand);

    // Results table actions.
    void sort_by(const QString& column_title) { table_->sort_by(column_title); }
    std::optional<ResultRow> _selected_values() const { return table_->_selected_values(); }
    void open_selected() { table_->open_selected(); }
    QMenu* context_menu(const QPoint& global_position) {
        return table_->context_menu(global_position);
    }
    void show_tech() { table_->show_tech(); }

    // « Exporter »: the table as shown, to a CSV or JSON Lines file chosen in a file dialog.
    void export_results();
    // Writes the table as shown to `path`; the failure in words, or nothing.
    QString export_table(const QString& path, ExportFormat format) const;

    // Opens a new ad generator window and returns it at once.
    GeneratorWindow* generator_dialog();
    // Shows how each platform of the last search went (« Détails »).
    SearchDetailsWindow* show_details();
    const std::vector<PlatformOutcome>& platform_outcomes() const { return outcomes_; }
    QPushButton* details_button() const { return details_button_; }
    // Asks the running search to stop, as « Annuler la recherche » does.
    void cancel_search() { search_run_->cancel(); }

    void set_search_function(SearchFunction search);
    // Leaves out the search that the window runs by itself shortly after it is built, for
    // tests whose every search is their own.
    void _skip_first_search() { first_search_skipped_ = true; }

    SearchEngine& engine() { return engine_; }
    SoundService& sound() { return sound_; }
    const std::vector<Listing>& results() const { return results_; }
    bool searching() const { return search_run_->running(); }
    ProgressWindow* progress_window() const { return search_run_->progress_window(); }
    const Filters& filters() const { return filter_panel_->fields(); }
    QCheckBox* sound_check_box() const { return filter_panel_->sound_check_box(); }
    QLabel* stat_label(const std::string& counter) const;
    QLabel* results_label() const { return results_label_; }
    QLabel* status_line() const { return status_line_; }
    ResultsTable* tree() const { return table_; }
    const ResultsModel& results_model() const { return table_->results_model(); }
    FilterPanel* filter_panel() const { return filter_panel_; }
    StoreFeatures* store_features() const { return store_features_; }
    // Shows the new ads a watched search last announced.
    void show_watch_news(const QString& search);
    const std::optional<QString>& sort_column() const { return table_->sort_column(); }
    bool sort_reverse() const { return table_->sort_reverse(); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    void _fit_to_screen();
    void _restore_layout();
    void _remember_layout() const;
    void _setup_style();
    void _build_ui();
    QWidget* _build_results_area();
    QWidget* _build_bottom_bar();
    void _show_rows(const std::vector<Listing>& listings);
    void _show_results(const std::vector<Listing>& listings, bool cancelled);
    QString _details_summary(bool cancelled) const;
    void _show_failure(const QString& message);

    SearchEngine engine_;
    SoundService sound_;
    std::vector<Listing> results_;
    std::vector<PlatformOutcome> outcomes_;  // of the last search that ended
    bool last_search_cancelled_ = false;
    bool first_search_skipped_ = false;
    // Destroyed before the engine, whose search its worker may still be running.
    std::unique_ptr<SearchRun> search_run_;

    FilterPanel* filter_panel_ = nullptr;
    std::map<std::string, QLabel*> stat_labels_;
    QLabel* results_label_ = nullptr;
    ResultsTable* table_ = nullptr;
    QLabel* status_line_ = nullptr;
    QPushButton* details_button_ = nullptr;
    SearchDetailsWindow* details_window_ = nullptr;
    StoreFeatures* store_features_ = nullptr;
    bool fitted_to_frame_ = false;
    QSettings* memory_ = nullptr;
};

}  // namespace quorvane
