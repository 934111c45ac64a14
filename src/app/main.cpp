#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <iostream>

#include "app/app_config.h"
#include "app/qt_translations.h"
#include "app/quorvane.h"
#include "app/resource_root.h"

namespace {

// Qt's own notes about the environment (no XDG_RUNTIME_DIR, no sound server, ...) are not
// faults of the program and would only worry the user; its critical errors still show.
// QT_LOGGING_RULES brings the notes back for whoever looks into a problem.
void keep_qt_quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::cerr << message.toStdString() << std::endl;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        qInstallMessageHandler(keep_qt_quiet);
    }
    QApplication application(argc, argv);
    quorvane::install_qt_translations(application);  // without them, Qt's texts stay English
    nlohmann::json config;
    try {
        config = quorvane::load_config(quorvane::resource_path("config.json"));
    } catch (const quorvane::ConfigError& error) {
        std::cerr << "quorvane: " << error.what() << std::endl;
        return 1;
    }
    quorvane::StoreSettings store;
    // "store_file" moves the store (""; none); "deal_min_ads" and "deal_ratio" say what a
    // good deal is.
    try {
        store.file = config.contains("store_file")
                         ? std::filesystem::path(config.value("store_file", std::string()))
                         : quorvane::default_store_path();
        store.deals.min_ads = config.value("deal_min_ads", store.deals.min_ads);
        store.deals.ratio = config.value("deal_ratio", store.deals.ratio);
    } catch (const nlohmann::json::exception&) {
        std::cerr << "quorvane: config.json : store_file est un texte, deal_min_ads un entier, "
                     "deal_ratio un nombre"
                  << std::endl;
        return 1;
    }
    // The window's geometry and column widths, kept in the user's configuration folder.
    QSettings memory(QStringLiteral("Quorvane"), QStringLiteral("quorvane"));
    quorvane::Quorvane window(config.value("sounds_enabled", nlohmann::json(true)), {},
                              quorvane::system_sound_output(), &memory, store);
    window.show();
    if (qEnvironmentVariableIsSet("QUORVANE_EXIT_WHEN_SHOWN")) {
        // Proves an installation starts: resources found, window shown, event loop entered.
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    }
    return QApplication::exec();
}
