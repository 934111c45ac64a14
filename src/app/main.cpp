#include <QApplication>
#include <QTimer>
#include <iostream>

#include "app/app_config.h"
#include "app/quorvane.h"
#include "app/resource_root.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    nlohmann::json config;
    try {
        config = quorvane::load_config(quorvane::resource_path("config.json"));
    } catch (const quorvane::ConfigError& error) {
        std::cerr << "quorvane: " << error.what() << std::endl;
        return 1;
    }
    quorvane::Quorvane window(config.value("sounds_enabled", nlohmann::json(true)));
    window.show();
    if (qEnvironmentVariableIsSet("QUORVANE_EXIT_WHEN_SHOWN")) {
        // Proves an installation starts: resources found, window shown, event loop entered.
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    }
    return QApplication::exec();
}
