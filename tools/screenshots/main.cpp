// Takes the documentation screenshots: runs the main window through the first automatic search
// against the demo fake web, and saves the whole screen before the search, while the progress
// window is up, after the search, with a technical sheet open, with a generated ad, with the
// details of each platform, with the export dialog, and after a cancelled second search.
// Usage: quorvane-screenshots OUTPUT_DIR (on an X screen, with the demo environment set).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>

#include "app/generator_window.h"
#include "app/progress_window.h"
#include "app/qt_translations.h"
#include "app/quorvane.h"
#include "app/search_details_window.h"

namespace {

using namespace std::chrono_literals;
using quorvane::Quorvane;

constexpr auto SEARCH_TIMEOUT = 90s;

// What the generator screenshot shows, in the order of its six fields.
constexpr std::array<const char*, quorvane::GeneratorWindow::FIELD_COUNT> GENERATOR_FIELDS{
    "Icom",          "IC-7300",
    "très bon état", "micro HM-219, câble d'alimentation, notice",
    "780",           "Jamais servi en mobile, toujours utilisé avec une alimentation stabilisée.",
};

// Runs the event loop until `done` holds or the time runs out; false on time-out.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// Lets pending layout and paint events run so the screen shows the latest state.
void settle(std::chrono::milliseconds duration) {
    wait_until([] { return false; }, duration);
}

bool save_screen(const QDir& directory, const QString& name) {
    const QString path = directory.filePath(name);
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path, "PNG")) {
        std::cerr << "quorvane-screenshots: cannot write " << path.toStdString() << "\n";
        return false;
    }
    std::cout << path.toStdString() << "\n";
    return true;
}

// The first row whose "Modèle" cell is one of the models with a built-in sheet.
std::optional<int> row_with_sheet(const Quorvane& window) {
    const auto& rows = window.results_model().rows();
    for (const char* model : {"IC-7300", "FT-710"}) {
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (rows[row][2] == model) {
                return static_cast<int>(row);
            }
        }
    }
    return std::nullopt;
}

void select_row(Quorvane& window, int row) {
    QTreeView* tree = window.tree();
    const QModelIndex index = tree->model()->index(row, 0);
    tree->selectionModel()->select(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->setCurrentIndex(index);
    tree->scrollTo(index);
}

bool fail(const char* step) {
    std::cerr << "quorvane-screenshots: " << step << "\n";
    return false;
}

// A second search, cancelled once some platforms have answered while others still wait, and
// the details of what each platform did.
bool take_cancelled_search(Quorvane& window, const QDir& out) {
    window.refresh_search();
    const bool some_ended = wait_until(
        [&] {
            bool ended = false;
            bool waiting = false;
            for (const auto& [platform, status] : window.engine().status_snapshot()) {
                (status == "recherche en cours..." ? waiting : ended) = true;
            }
            return ended && waiting;
        },
        SEARCH_TIMEOUT);
    if (!some_ended) {
        return fail("the second search never had platforms both ended and running");
    }
    window.cancel_search();
    if (!wait_until([&] { return !window.searching(); }, SEARCH_TIMEOUT)) {
        return fail("the cancelled search did not end");
    }
    if (!window.status_line()->text().startsWith(QStringLiteral("Recherche annulée"))) {
        return fail("the search ended before it could be cancelled");
    }
    quorvane::SearchDetailsWindow* details = window.show_details();
    details->move(560, 330);
    settle(400ms);
    return save_screen(out, "cancelled.png");
}

bool take_screenshots(const QDir& out) {
    // Sounds off: a screenshot session has no audio device and no use for the bell.
    Quorvane window(false, {}, quorvane::SoundOutput{{}, {}, [] {}});
    window.move(60, 50);
    window.show();
    settle(120ms);  // the first search starts 300 ms after construction
    if (!save_screen(out, "main-before.png")) {
        return false;
    }

    // While the search runs, wait until the progress window reports a first outcome.
    const bool progress_shown = wait_until(
        [&] {
            const auto* progress = window.progress_window();
            return progress != nullptr &&
                   progress->message_label()->text().contains(QStringLiteral("annonce"));
        },
        SEARCH_TIMEOUT);
    if (!progress_shown) {
        return fail("the progress window never showed a platform outcome");
    }
    settle(100ms);
    if (!save_screen(out, "progress.png")) {
        return false;
    }

    if (!wait_until([&] { return !window.searching(); }, SEARCH_TIMEOUT)) {
        return fail("the search did not end");
    }
    settle(400ms);
    if (window.results().empty()) {
        return fail("the demo search found nothing; is the fake web running?");
    }
    if (!save_screen(out, "main-after.png")) {
        return false;
    }

    const std::optional<int> row = row_with_sheet(window);
    if (!row) {
        return fail("no IC-7300 or FT-710 row to show a technical sheet for");
    }
    select_row(window, *row);
    settle(200ms);
    // show_tech waits in the sheet's box until it is closed, so the capture runs from inside.
    bool sheet_saved = false;
    QTimer::singleShot(500ms, [&] {
        sheet_saved = save_screen(out, "tech-sheet.png");
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->accept();
        }
    });
    window.show_tech();
    if (!sheet_saved) {
        return fail("the technical sheet box was not captured");
    }

    quorvane::GeneratorWindow* generator = window.generator_dialog();
    generator->move(700, 180);
    for (int field = 0; field < quorvane::GeneratorWindow::FIELD_COUNT; ++field) {
        generator->field(field)->setText(
            QString::fromUtf8(GENERATOR_FIELDS[static_cast<std::size_t>(field)]));
    }
    generator->generate_button()->click();
    settle(400ms);
    if (!save_screen(out, "generator.png")) {
        return false;
    }
    generator->close();

    quorvane::SearchDetailsWindow* details = window.show_details();
    details->move(380, 200);
    settle(400ms);
    if (!save_screen(out, "details.png")) {
        return false;
    }
    details->close();

    // export_results waits in its file dialog until it is closed: the capture runs from inside.
    bool export_saved = false;
    QTimer::singleShot(800ms, [&] {
        export_saved = save_screen(out, "export.png");
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    window.export_results();
    if (!export_saved) {
        return fail("the export dialog was not captured");
    }
    return take_cancelled_search(window, out);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    quorvane::install_qt_translations(application);  // as the program does
    if (argc != 2) {
        std::cerr << "usage: quorvane-screenshots OUTPUT_DIR\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists()) {
        std::cerr << "quorvane-screenshots: no such directory: " << argv[1] << "\n";
        return 2;
    }
    return take_screenshots(out) ? 0 : 1;
}
