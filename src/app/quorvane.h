#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/results_model.h"
#include "app/search_outcome.h"
#include "app/sound_service.h"
#include "models/listing.h"
#include "services/concurrency/blocking_queue.h"
#include "services/engine/search_engine.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QVBoxLayout;

namespace quorvane {

class GeneratorWindow;
class ProgressWindow;

// The main window: filters on the left, counters and the results table on the right, the
// table actions at the bottom. Owns the process's one search engine and sound service.
// Searches run on a worker thread; everything else, and every widget, on the UI thread.
class Quorvane : public QMainWindow {
    Q_OBJECT

  public:
    // The filter inputs, each holding its filter value.
    struct Filters {
        QLineEdit* query = nullptr;
        QComboBox* brand = nullptr;
        QComboBox* type_filter = nullptr;
        QComboBox* zone = nullptr;
        QComboBox* platform = nullptr;
        QLineEdit* price_min = nullptr;
        QLineEdit* price_max = nullptr;
    };

    // What the worker calls to search; the default is SearchEngine::search.
    using SearchFunction = std::function<std::vector<Listing>(SearchEngine&, const SearchRequest&)>;

    // `sounds_enabled` is the configuration value of that name; `sound_output` says where the
    // cues come from and how they sound.
    explicit Quorvane(const nlohmann::json& sounds_enabled = true,
                      EngineSettings engine_settings = {},
                      SoundOutput sound_output = system_sound_output());
    ~Quorvane() override;
    Quorvane(const Quorvane&) = delete;
    Quorvane& operator=(const Quorvane&) = delete;

    // Search run.
    void refresh_search();
    static std::optional<std::int64_t> _int_or_none(const QString& text);
    void populate(const std::vector<Listing>& listings);
    void reset_filters();
    void quick_brand(const QString& brand);

    // Results table actions.
    void sort_by(const QString& column_title);
    std::optional<ResultRow> _selected_values() const;
    void open_selected();
    void context_menu(const QPoint& global_position);
    void show_tech();

    // Opens a new ad generator window and returns it at once.
    GeneratorWindow* generator_dialog();

    // Replaces the worker's call into the engine: the one way to make a search fail on
    // purpose, as the real engine handles every platform's failure itself.
    void set_search_function(SearchFunction search);

    SearchEngine& engine() { return engine_; }
    SoundService& sound() { return sound_; }
    const std::vector<Listing>& results() const { return results_; }
    bool searching() const { return searching_; }
    ProgressWindow* progress_window() const { return progress_win; }
    const Filters& filters() const { return filters_; }
    QCheckBox* sound_check_box() const { return sound_var; }
    QLabel* stat_label(const std::string& counter) const;
    QLabel* results_label() const { return nb_lbl; }
    QLabel* status_line() const { return status; }
    QTreeView* tree() const { return tree_; }
    const ResultsModel& results_model() const { return *model_; }
    QFrame* filter_panel() const { return filter_panel_; }
    const std::optional<QString>& sort_column() const { return _sort_col; }
    bool sort_reverse() const { return _sort_reverse; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _setup_style();
    void _build_ui();
    QWidget* _build_filter_panel();
    QWidget* _build_results_area();
    QWidget* _build_bottom_bar();
    QLineEdit* _entry(QVBoxLayout* parent, const QString& caption);
    QComboBox* _combo(QVBoxLayout* parent, const QString& caption, const QStringList& choices);
    void _fit_columns_to_table(int table_width);

    void _show_search_progress(const QString& message);
    void _hide_search_progress();
    void _check_search_result();
    void _join_worker();
    SearchRequest _read_filters() const;

    SearchEngine engine_;
    SoundService sound_;
    std::vector<Listing> results_;
    std::optional<QString> _sort_col;
    bool _sort_reverse = false;
    bool searching_ = false;
    BlockingQueue<SearchOutcome> search_queue;
    ProgressWindow* progress_win = nullptr;
    SearchFunction search_;
    std::thread worker_;

    Filters filters_;
    QCheckBox* sound_var = nullptr;
    std::map<std::string, QLabel*> stat_labels;
    QLabel* nb_lbl = nullptr;
    QTreeView* tree_ = nullptr;
    ResultsModel* model_ = nullptr;
    QLabel* status = nullptr;
    QFrame* filter_panel_ = nullptr;
};

}  // namespace quorvane
