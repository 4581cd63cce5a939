// The fixture behind the tests on a real display: what a start returns
// from is ready to use, and a stop leaves nothing running.

#include "fixtures/realdisplay.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>

#ifdef ZENDRILO_HAVE_XCB
#include <xcb/xcb.h>
#endif

using namespace zendrilo;

// The first test judges the server, panel and window manager through an X connection of its own,
// not through what the fixture reports about them.
class RealDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void readyOnReturnAndGoneAfterStop() {
        fixtures::RealDisplay display;
        // The server has to come first: the panel and the window manager are refused while there
        // is none, as two rows of reasons_data show.
        ZENDRILO_NEED_STARTED(display.startServer(QSize(640, 480)));
        ZENDRILO_NEED_STARTED(display.startPanel());
        ZENDRILO_NEED_STARTED(display.startWindowManager());
        const QByteArray name = display.name();
        QCOMPARE(display.environment().value(QStringLiteral("DISPLAY")), QString::fromLatin1(name));
#ifdef ZENDRILO_HAVE_XCB
        // xcb_connect returns an object even when connecting fails, and that one too must be
        // disconnected. The deleter sees to it on each way out, including the early return of a
        // failed QVERIFY.
        const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> kept(
            xcb_connect(name.constData(), nullptr), &xcb_disconnect);
        xcb_connection_t* connection = kept.get();
        QVERIFY(!xcb_connection_has_error(connection));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        QCOMPARE(QSize(screen->width_in_pixels, screen->height_in_pixels), QSize(640, 480));
        // Looked at once: the starts have waited for exactly these.
        QVERIFY(selectionOwner(connection, "_NET_SYSTEM_TRAY_S0") != XCB_WINDOW_NONE);
        QVERIFY(rootProperty(connection, "_NET_SUPPORTING_WM_CHECK") != XCB_WINDOW_NONE);

        // Asked again after the stop, this server gives no answer. (Its
        // display number may already serve another test's new server.)
        display.stop();
        QVERIFY(display.name().isEmpty());
        // A lost server is noticed only when the connection is used, so this sends a request and
        // waits for its reply. With the server gone the reply is null, which free accepts; the
        // error flag read next decides the test.
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        QVERIFY2(xcb_connection_has_error(connection), "the server still answers after the stop");
#endif
    }

    // Each failure to start says why, and what was started before it ends.
    void reasons_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("withServer");
        // The reason is compared whole, and its ending also steers the case: one ending in "not
        // installed" runs with a search path that holds no tools.
        QTest::addColumn<QString>("reason");
        QTest::newRow("panel without a server") << "panel" << false << "no server for the panel";
        QTest::newRow("window manager without a server")
            << "manager" << false << "no server for the window manager";
        QTest::newRow("second server") << "server" << true << "the server runs already";
        QTest::newRow("server not installed") << "server" << false << "Xvfb is not installed";
        // A server runs in this row and the next, so the missing program is the only thing left
        // for the start to report.
        QTest::newRow("panel not installed") << "panel" << true << "trayer is not installed";
        QTest::newRow("window manager not installed")
            << "manager" << true << "openbox is not installed";
    }
    void reasons() {
        QFETCH(QString, step);
        QFETCH(bool, withServer);
        QFETCH(QString, reason);
#ifndef ZENDRILO_HAVE_XCB
        ZENDRILO_NEED_STARTED(
            QStringLiteral("built without the X connection library (Debian package libxcb1-dev)"));
#endif
        fixtures::RealDisplay display;
        // This must come before the search path is emptied, since the server's program could not
        // be found afterwards.
        if (withServer)
            ZENDRILO_NEED_STARTED(display.startServer(QSize(320, 240)));
        // The tools are found on the search path; an empty folder has none.
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        if (reason.endsWith(QLatin1String("not installed")))
            qputenv("PATH", QFile::encodeName(empty.path()));
        const QString got = step == "server"  ? display.startServer()
                            : step == "panel" ? display.startPanel()
                                              : display.startWindowManager();
        // The variable belongs to the whole process. It is restored before the comparison because
        // a failing QCOMPARE returns at once and would leave later rows without their tools.
        qputenv("PATH", path);
        QCOMPARE(got, reason);
    }

private:
#ifdef ZENDRILO_HAVE_XCB
    // The 0 asks the server to create the atom if the name is unknown, so a missing panel shows up
    // as a selection without an owner. The length leaves out the terminating zero.
    static xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    }
    static xcb_window_t selectionOwner(xcb_connection_t* connection, const char* name) {
        auto* reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom(connection, name)), nullptr);
        const xcb_window_t result = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        free(reply);
        return result;
    }
    static xcb_window_t rootProperty(xcb_connection_t* connection, const char* name) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        auto* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, root, atom(connection, name), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        // The request covers one 32-bit unit from offset 0. A property that is absent or of
        // another type arrives without a value, so the length is not 4 and the result stays
        // XCB_WINDOW_NONE.
        xcb_window_t result = XCB_WINDOW_NONE;
        if (reply && xcb_get_property_value_length(reply) == 4)
            result = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        free(reply);
        return result;
    }
#endif
};

QTEST_GUILESS_MAIN(RealDisplayTest)
#include "tst_realdisplay.moc"
