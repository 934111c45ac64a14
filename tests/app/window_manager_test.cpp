// What the window manager sees of the program's windows, on an X screen with openbox (run by
// with_window_manager.sh) at 150 % scaling.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/progress_window.h"
#include "app/quorvane.h"
#include "app_test_support.h"
#include "support/fake_web.h"

using quorvane::Quorvane;
using quorvane::testing::FakeWeb;

namespace {

xcb_connection_t* x_connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name) {
    xcb_connection_t* connection = x_connection();
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The first window id held by a window property, if it holds one.
std::optional<xcb_window_t> window_property(xcb_window_t window, xcb_atom_t property) {
    xcb_connection_t* connection = x_connection();
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
}

xcb_window_t root_window() {
    return xcb_setup_roots_iterator(xcb_get_setup(x_connection())).data->root;
}

// Every host answers after a long wait: a search that is still running when the test acts.
nlohmann::json slow_scenario() {
    return {{"routes", nlohmann::json::array()},
            {"default", {{"status", 200}, {"body", "<html></html>"}, {"delay", 20}}}};
}

}  // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void progress_window_belongs_to_the_main_window();
    void start_size_fits_a_scaled_screen();
};

void WindowManagerTest::initTestCase() {
    QVERIFY2(x_connection() != nullptr, "these tests need the xcb platform");
    // openbox starts beside the test: wait until it manages the screen.
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    QVERIFY(
        QTest::qWaitFor([&] { return window_property(root_window(), check).has_value(); }, 10000));
}

void WindowManagerTest::progress_window_belongs_to_the_main_window() {
    FakeWeb web(slow_scenario());
    quorvane::EngineSettings settings;
    settings.http = web.http_settings();
    Quorvane window(false, settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.progress_window() != nullptr, 5000);
    quorvane::ProgressWindow* progress = window.progress_window();
    QVERIFY(QTest::qWaitForWindowExposed(progress));

    // The window manager keeps a transient window above its owner and minimises and restores
    // it with the owner; without the hint its own minimise button could hide it alone.
    const std::optional<xcb_window_t> owner =
        window_property(static_cast<xcb_window_t>(progress->winId()), XCB_ATOM_WM_TRANSIENT_FOR);
    QVERIFY(owner.has_value());
    QCOMPARE(*owner, static_cast<xcb_window_t>(window.winId()));
    window.engine().cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!window.searching(), 30000);
}

void WindowManagerTest::start_size_fits_a_scaled_screen() {
    quorvane::EngineSettings settings = quorvane::testing::offline_engine_settings();
    Quorvane window(false, settings);
    const QRect room = window.screen()->availableGeometry();
    QVERIFY2(room.height() < 760, "the screen is expected at 150 %: 1280 x 720 for Qt");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // With its title bar, once the window manager has framed it.
    QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry().height() > window.height(), 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(room.contains(window.frameGeometry()),
                              qPrintable(QStringLiteral("%1,%2 %3x%4")
                                             .arg(window.frameGeometry().x())
                                             .arg(window.frameGeometry().y())
                                             .arg(window.frameGeometry().width())
                                             .arg(window.frameGeometry().height())),
                              5000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.searching(), 30000);
}

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
