#pragma once

#include <QFrame>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/store/store.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace quorvane {

// The searches of the window that were not run from a saved search are recorded under this
// saved search, so that « Nouveau » means "not shown by this program before"; it is never
// listed and no search can be saved under its name.
inline constexpr std::string_view WINDOW_SEARCH_NAME = "(recherches de la fenêtre)";

// « Recherches enregistrées » in the filter panel: the saved searches of the store, the
// watched ones marked; a click runs one, its context menu renames, deletes or switches
// watching, « Enregistrer la recherche » saves the current filters. Store failures show in its
// message line. It says it is loading until open() gives it the store, or unavailable() says
// why there is none.
class SavedSearchesPanel : public QFrame {
    Q_OBJECT

  public:
    // `current` gives the filters as they stand.
    explicit SavedSearchesPanel(std::function<SearchRequest()> current, QWidget* parent = nullptr);

    // Lists the searches of `store`, which outlives the panel, and enables the panel's actions.
    void open(Store* store);
    // The store could not be opened: says why; the panel stays without store.
    void unavailable(const QString& why);

    // Asks for the saved search of that name to be run (run_requested).
    void run(const QString& name);
    // Saves the current filters under `name`, replacing the filters of a search of that name.
    bool save_as(const QString& name);
    bool rename(const QString& from, const QString& to);
    bool remove(const QString& name);
    bool set_watching(const QString& name, bool watching);
    // Re-reads the list from the store.
    void reload();
    // Shows these searches, read from the store elsewhere.
    void show_searches(const std::vector<SavedSearch>& searches);

    // Shows `message` below the list (none: hides the line).
    void say(const QString& message);

    QListWidget* list() const { return list_; }
    QLabel* message_line() const { return message_; }

  signals:
    void run_requested(const SavedSearch& search);

  private:
    void _ask_name_and_save();
    void _ask_and_rename(const QString& name);
    void _context_menu(const QPoint& position);
    std::optional<QString> _selected_name() const;
    // Runs `change` on the store; on StoreError shows its message and returns false.
    bool _try(const std::function<void()>& change);

    Store* store_ = nullptr;
    std::function<SearchRequest()> current_;
    QListWidget* list_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace quorvane
