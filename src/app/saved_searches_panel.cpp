/*
 * Lists the searches held by a Store and turns clicks, the save button and a context menu into
 * calls on it. The constructor leaves the save button off and shows a loading message until open()
 * supplies the store pointer, which the actions test before using it. Store calls go through _try,
 * which turns a StoreError into text on the message line. The methods that change the store then
 * reload the list, so the rows come from the store and not from a local edit. Running a search
 * emits run_requested with the copy just read from the store.
 */
#include "app/saved_searches_panel.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "app/store_error_text.h"
#include "app/theme.h"
#include "app/widgets.h"

namespace quorvane {

namespace {

// Added to the text of a watched row and looked for again by _context_menu, so both places must
// share this constant.
const QString WATCHED_MARK = QStringLiteral(" · surveillée");
constexpr int LIST_MIN_HEIGHT = 40;

}  // namespace

SavedSearchesPanel::SavedSearchesPanel(std::function<SearchRequest()> current, QWidget* parent)
    : QFrame(parent), current_(std::move(current)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(
        plain_label(QStringLiteral("Recherches enregistrées"), style_role::SMALL_PANEL_HEADING));
    list_ = new QListWidget;
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setToolTip(QStringLiteral("Clic droit : renommer, supprimer, surveiller"));
    // Small enough for the panel to stay whole at the window's start size; it scrolls.
    list_->setMinimumHeight(LIST_MIN_HEIGHT);
    column->addWidget(list_);
    save_button_ = new QPushButton(QStringLiteral("Enregistrer la recherche"));
    save_button_->setEnabled(false);  // until the store is open
    column->addWidget(save_button_);
    // Empty most of the time: shown only when it has something to say.
    message_ = new QLabel;
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->hide();
    column->addWidget(message_);

    connect(save_button_, &QPushButton::clicked, this, &SavedSearchesPanel::_ask_name_and_save);
    connect(list_, &QListWidget::itemClicked, this,
            [this](const QListWidgetItem* item) { run(item->data(Qt::UserRole).toString()); });
    connect(list_, &QListWidget::customContextMenuRequested, this,
            &SavedSearchesPanel::_context_menu);
    say(QStringLiteral("Chargement des recherches enregistrées…"));
}

void SavedSearchesPanel::open(Store* store) {
    // Must come before reload(), which shows an empty list while the pointer is null.
    store_ = store;
    save_button_->setEnabled(true);
    say({});
    reload();
}

void SavedSearchesPanel::unavailable(const QString& why) {
    say(QStringLiteral("Recherches enregistrées indisponibles : ") + why);
}

void SavedSearchesPanel::reload() {
    std::vector<SavedSearch> searches;  // none when the store failed: its message says why
    if (store_ != nullptr) {
        _try([&] { searches = store_->searches(); });
    }
    show_searches(searches);
}

void SavedSearchesPanel::show_searches(const std::vector<SavedSearch>& searches) {
    list_->clear();
    for (const SavedSearch& search : searches) {
        if (search.name == WINDOW_SEARCH_NAME) {
            continue;
        }
        const QString name = to_qstring(search.name);
        auto* item = new QListWidgetItem(search.notify ? name + WATCHED_MARK : name, list_);
        // The bare name is the key for every store call; the text of the row can't serve, as it
        // may end with the mark.
        item->setData(Qt::UserRole, name);
        item->setToolTip(search.notify ? QStringLiteral("Surveillée : les nouvelles annonces "
                                                        "sont signalées")
                                       : QStringLiteral("Cliquer pour relancer"));
    }
}

void SavedSearchesPanel::run(const QString& name) {
    std::optional<SavedSearch> search;
    // Looks the search up again at each run, so the filters are those now in the store. A name
    // that is no longer there emits nothing.
    if (store_ != nullptr && _try([&] { search = store_->find_search(to_utf8(name)); }) && search) {
        emit run_requested(*search);
    }
}

bool SavedSearchesPanel::save_as(const QString& name) {
    // Trimmed first, so a name made of spaces counts as empty and is refused.
    const std::string text = to_utf8(name.trimmed());
    if (store_ == nullptr || text.empty()) {
        return false;
    }
    if (text == WINDOW_SEARCH_NAME) {
        say(QStringLiteral("Ce nom est réservé"));
        return false;
    }
    const bool saved = _try([&] {
        // Starts from the stored search when there is one, so the fields not set here survive:
        // saving again under the name of a watched search leaves it watched. A new name starts
        // from the defaults.
        SavedSearch search = store_->find_search(text).value_or(SavedSearch{});
        search.name = text;
        search.request = current_();
        store_->save_search(search);
    });
    reload();
    return saved;
}

bool SavedSearchesPanel::rename(const QString& from, const QString& to) {
    const std::string target = to_utf8(to.trimmed());
    if (store_ == nullptr || target.empty() || target == WINDOW_SEARCH_NAME) {
        return false;
    }
    bool renamed = false;
    // The result comes from the store and stays false when the call throws. The old name is passed
    // untrimmed, since it must match the stored one.
    _try([&] { renamed = store_->rename_search(to_utf8(from), target); });
    reload();
    return renamed;
}

bool SavedSearchesPanel::remove(const QString& name) {
    bool removed = false;
    if (store_ != nullptr) {
        _try([&] { removed = store_->remove_search(to_utf8(name)); });
    }
    reload();
    return removed;
}

// Rewrites the search as read from the store with just its notify flag changed. Returns false when
// the name is unknown or the store fails.
bool SavedSearchesPanel::set_watching(const QString& name, bool watching) {
    bool changed = false;
    if (store_ != nullptr) {
        _try([&] {
            if (auto search = store_->find_search(to_utf8(name))) {
                search->notify = watching;
                store_->save_search(*search);
                // Set after the save, so an exception thrown by it leaves the result false.
                changed = true;
            }
        });
    }
    reload();
    return changed;
}

void SavedSearchesPanel::_ask_name_and_save() {
    bool accepted = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Enregistrer la recherche"),
                                               QStringLiteral("Nom de la recherche :"),
                                               QLineEdit::Normal, {}, &accepted);
    if (accepted) {
        save_as(name);
    }
}

void SavedSearchesPanel::_ask_and_rename(const QString& name) {
    bool accepted = false;
    const QString to =
        QInputDialog::getText(this, QStringLiteral("Renommer la recherche"),
                              QStringLiteral("Nouveau nom :"), QLineEdit::Normal, name, &accepted);
    // A cancelled dialog or an unchanged name never reaches the store.
    if (accepted && to != name) {
        rename(name, to);
    }
}

void SavedSearchesPanel::_context_menu(const QPoint& position) {
    const QListWidgetItem* item = list_->itemAt(position);
    if (item == nullptr || store_ == nullptr) {
        return;
    }
    // Name and state are copied out of the item, and the actions capture them by value: renaming,
    // deleting or switching reloads the list, which destroys its items.
    const QString name = item->data(Qt::UserRole).toString();
    const bool watching = item->text().endsWith(WATCHED_MARK);
    QMenu menu(this);
    menu.addAction(QStringLiteral("Relancer"), this, [this, name] { run(name); });
    menu.addAction(QStringLiteral("Renommer…"), this, [this, name] { _ask_and_rename(name); });
    menu.addAction(QStringLiteral("Supprimer"), this, [this, name] { remove(name); });
    QAction* watch = menu.addAction(QStringLiteral("Surveiller"), this,
                                    [this, name, watching] { set_watching(name, !watching); });
    // The tick shows the state at opening; the action works from the captured value, so choosing
    // it on a watched search stops the watching.
    watch->setCheckable(true);
    watch->setChecked(watching);
    // The point is relative to the viewport, not to the list with its frame. exec() returns once
    // the menu has closed, so the menu can live on the stack.
    menu.exec(list_->viewport()->mapToGlobal(position));
}

std::optional<QString> SavedSearchesPanel::_selected_name() const {
    const QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) {
        return std::nullopt;
    }
    return item->data(Qt::UserRole).toString();
}

void SavedSearchesPanel::say(const QString& message) {
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
}

// Success clears the message line, so a call that works removes the text of an earlier failure.
// Exceptions other than StoreError pass through to the caller.
bool SavedSearchesPanel::_try(const std::function<void()>& change) {
    try {
        change();
        say({});
        return true;
    } catch (const StoreError& error) {
        say(to_qstring(store_error_text(error.failure())));
        return false;
    }
}

}  // namespace quorvane
