#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/windowset.h"
#include "controls/cellgrid.h"
#include "controls/menuskin.h"
#include "controls/secondarywindow.h"
#include "dialogs/aboutwindow.h"
#include "dialogs/optionswindow.h"
#include "fixtures/iconfixtures.h"
#include "fixtures/realdisplay.h"
#include "fixtures/testfiles.h"
#include "icons/iconobject.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/trayicon.h"
#include "settings/settingsstore.h"
#include "tray/traymenu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>

#ifdef ZENDRILO_HAVE_XCB
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <sys/prctl.h>
#include <xcb/xcb.h>
#ifdef ZENDRILO_HAVE_XTEST
#include <xcb/xtest.h>
#endif
#endif

using namespace zendrilo;

Q_DECLARE_METATYPE(zendrilo::TrayMouse)

namespace {

// A notification area that takes at most one icon per window and number,
// like the real one, and keeps every call it gets.
struct FakeArea {
    bool available = true;
    QList<TrayCall> calls;
    QList<QPair<QWidget*, quint32>> icons;

    bool notify(const TrayCall& call) {
        calls.append(call);
        const QPair<QWidget*, quint32> key(call.record.window, call.record.id);
        if (call.command == NIM_ADD) {
            if (!available || icons.contains(key))
                return false;
            icons.append(key);
            return true;
        }
        return icons.removeOne(key);
    }
    int count(TrayCommand command) const {
        return int(std::count_if(calls.begin(), calls.end(), [command](const TrayCall& call) {
            return call.command == command;
        }));
    }
    const TrayIconRecord* added() const {
        for (const TrayCall& call : calls)
            if (call.command == NIM_ADD)
                return &call.record;
        return nullptr;
    }
};

// A secondary window whose closing work leaves a mark.
class ProbeWindow : public SecondaryWindow {
public:
    explicit ProbeWindow(QWidget* main)
        : SecondaryWindow(main, QStringLiteral("Probe"), {200, 100}) {}
    int closingWork = 0;

protected:
    void FormClose() override { ++closingWork; }
};

QImage iconImage(const QIcon& icon) {
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

void clickItem(QMenu* menu, QAction* action) {
    // Through the window system, so a blocked menu would not take the click.
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                      menu->actionGeometry(action).center());
}

} // namespace

class TrayTest : public QObject {
    Q_OBJECT

    // The windows as the program makes them, for the tests that need them.
    std::unique_ptr<WindowSet> windowSet;
    SettingsStore store;

private slots:
    void initTestCase() {
        initialiseApplication(*qApp);
        setErrorBoxDouble([this](const QString& text) { errors.append(text); });
        setTrayIconDouble([this](const TrayCall& call) { return area.notify(call); });
    }
    void init() {
        store.RemoveSettings();
        area = FakeArea{};
        errors.clear();
    }
    void cleanup() {
        windowSet.reset();
        setTrayIconDouble([this](const TrayCall& call) { return area.notify(call); });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    }

    // The start step on the stored setting; and destroying the main window
    // always asks to remove the icon, also when there is none.
    void startStep_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("areaAvailable");
        QTest::addColumn<bool>("iconAdded");
        QTest::newRow("setting missing") << QString() << true << false;
        QTest::newRow("lower case") << "ja" << true << false;
        QTest::newRow("trailing blank") << "Ja " << true << false;
        QTest::newRow("upper case") << "JA" << true << false;
        QTest::newRow("Ja") << "Ja" << true << true;
        QTest::newRow("Ja, no notification area") << "Ja" << false << false;
    }
    void startStep() {
        QFETCH(QString, setting);
        QFETCH(bool, areaAvailable);
        QFETCH(bool, iconAdded);
        area.available = areaAvailable;
        TForm1* main = startRun(setting);
        QVERIFY(main);

        QCOMPARE(area.icons.size(), iconAdded ? 1 : 0);
        // Without an icon nothing could show the window again: it stays.
        QCOMPARE(main->isVisible(), !iconAdded);
        if (iconAdded) {
            const TrayIconRecord* record = area.added();
            QCOMPARE(record->window, main);
            QCOMPARE(record->id, 0u);
            QCOMPARE(record->tip, QStringLiteral("Zendrilo"));
            QCOMPARE(record->menu, main->Tray->PopupMenu6);
            QCOMPARE(iconImage(record->icon), iconImage(main->windowIcon()));
            QVERIFY(!iconImage(record->icon).isNull());
        }

        // The icon comes at start or never: an area that appears later
        // changes nothing.
        area.available = true;
        const int adds = area.count(NIM_ADD);
        QTest::qWait(30);
        QCOMPARE(area.count(NIM_ADD), adds);
        QCOMPARE(main->isVisible(), !iconAdded);

        windowSet.reset();
        QCOMPARE(area.calls.last().command, NIM_DELETE);
        QCOMPARE(area.calls.last().record.window, main);
        QCOMPARE(area.calls.last().record.id, 0u);
        QVERIFY(area.icons.isEmpty());
    }

    // Files given at a tray start are extracted while the window stays
    // hidden; the window shows them once it is brought back.
    void trayStartExtractsWhileHidden() {
        using namespace zendrilo::fixtures;
        store.WriteSetting(QStringLiteral("Tray"), QStringLiteral("Ja"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("drei.dll"));
        PeBuilder pe;
        for (quint16 id = 1; id <= 3; ++id)
            pe.addIcon(numbered(id), {dib(32, 32, 4)});
        QVERIFY(writeFileBytes(file, pe.build()));
        windowSet = startProgram(*qApp, {QFile::encodeName(file)});
        TForm1* main = windowSet->Form1;
        QTRY_VERIFY(!main->Timer2->isActive());
        QCOMPARE(area.icons.size(), 1);
        QTRY_VERIFY(!main->extracting());
        QVERIFY(!main->isVisible());
        QCOMPARE(main->StringGrid1->text(2, 0), QStringLiteral("drei.dll Icon 2"));
        QVERIFY(main->StringGrid1->object<IconObject>(2, 0));
    }

    // Without the stand-in there is no notification area on this platform:
    // the real service refuses and the window stays.
    void realServiceWithoutArea() {
        setTrayIconDouble({});
        TForm1* main = startRun(QStringLiteral("Ja"));
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QVERIFY(!main->findChild<QObject*>(QStringLiteral("trayIcon0")));
    }

    // The three states and the moves between them; the handlers themselves,
    // so that their own checks are what is tested.
    void stateTable_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("startEnabled");
        QTest::addColumn<bool>("closeEnabled");
        const QString off;
        const QString on = QStringLiteral("Ja");
        QTest::newRow("normal run") << off << QStringList{} << true << true << false;
        QTest::newRow("normal run, starten does nothing")
            << off << QStringList{"starten"} << true << true << false;
        QTest::newRow("tray start, hidden") << on << QStringList{} << false << true << false;
        QTest::newRow("starten: tray run, shown")
            << on << QStringList{"starten"} << true << false << true;
        QTest::newRow("starten, schließen: hidden again")
            << on << QStringList{"starten", "schließen"} << false << true << false;
        QTest::newRow("schließen while hidden does nothing")
            << on << QStringList{"schließen"} << false << true << false;
        QTest::newRow("starten while shown does nothing")
            << on << QStringList{"starten", "starten"} << true << false << true;
        QTest::newRow("starten, schließen, starten")
            << on << QStringList{"starten", "schließen", "starten"} << true << false << true;
    }
    void stateTable() {
        QFETCH(QString, setting);
        QFETCH(QStringList, steps);
        QFETCH(bool, shown);
        QFETCH(bool, startEnabled);
        QFETCH(bool, closeEnabled);
        TForm1* main = startRun(setting);
        QVERIFY(main);
        TrayMenu* tray = main->Tray;
        for (const QString& step : steps) {
            if (step == QLatin1String("starten"))
                tray->Zendrilostarten1Click();
            else
                tray->Zendriloschlieen1Click();
        }
        QCOMPARE(main->isVisible(), shown);
        QCOMPARE(tray->Zendrilostarten1->isEnabled(), startEnabled);
        QCOMPARE(tray->Zendriloschlieen1->isEnabled(), closeEnabled);
        QCOMPARE(area.icons.size(), setting == QLatin1String("Ja") ? 1 : 0);
    }

    void menuLayout() {
        TForm1* main = startRun(QStringLiteral("Ja"));
        QVERIFY(main);
        QMenu* menu = main->Tray->PopupMenu6;
        QStringList captions;
        for (QAction* action : menu->actions())
            captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions, QStringList({"Zendrilo starten", "Zendrilo schließen", "-", "Beenden"}));
        QCOMPARE(menu->defaultAction(), main->Tray->Zendrilostarten1);
        QVERIFY(main->Tray->Beenden2->isEnabled());
        QCOMPARE(menu->style(), MenuSkin::instance());
    }

    // Only the release of the right button opens the menu, at the pointer.
    void mouseMessages_data() {
        QTest::addColumn<TrayMouse>("message");
        QTest::addColumn<bool>("opensMenu");
        QTest::newRow("move") << TrayMouse::Move << false;
        QTest::newRow("left down") << TrayMouse::LeftDown << false;
        QTest::newRow("left up") << TrayMouse::LeftUp << false;
        QTest::newRow("left double") << TrayMouse::LeftDouble << false;
        QTest::newRow("right down") << TrayMouse::RightDown << false;
        QTest::newRow("right double") << TrayMouse::RightDouble << false;
        QTest::newRow("middle down") << TrayMouse::MiddleDown << false;
        QTest::newRow("middle up") << TrayMouse::MiddleUp << false;
        QTest::newRow("right up") << TrayMouse::RightUp << true;
    }
    void mouseMessages() {
        QFETCH(TrayMouse, message);
        QFETCH(bool, opensMenu);
        TForm1* main = startRun(QStringLiteral("Ja"));
        QVERIFY(main);
        QMenu* menu = main->Tray->PopupMenu6;
        const QPoint pointer(200, 150);
        area.added()->callback(message, pointer);
        QCOMPARE(menu->isVisible(), opensMenu);
        QVERIFY(!main->isVisible());
        if (opensMenu)
            QCOMPARE(menu->pos(), pointer);
        menu->hide();
    }

    // A secondary window keeps the main window from taking input, not the
    // tray menu.
    void menuWorksWhileSecondaryWindowOpen() {
        TForm1* main = startRun(QStringLiteral("Ja"));
        QVERIFY(main);
        main->Tray->Zendrilostarten1Click();
        windowSet->Info->openWindow();
        QVERIFY(SecondaryWindow::mainWindowBlocked(main));
        QMenu* menu = main->Tray->PopupMenu6;
        area.added()->callback(TrayMouse::RightUp, QPoint(300, 200));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        clickItem(menu, main->Tray->Zendriloschlieen1);
        QTRY_VERIFY(!main->isVisible());
        QVERIFY(main->Tray->Zendrilostarten1->isEnabled());
    }

    // The setting changed in a run takes effect at the next start only.
    void tickingTheTrayBoxAddsNoIcon() {
        TForm1* main = startRun(QString());
        QVERIFY(main);
        TForm5* options = windowSet->Form5;
        options->openWindow();
        options->CheckBox1->setChecked(true);
        options->ImageButton1Click();
        QCOMPARE(store.ReadSetting(QStringLiteral("Tray")), QStringLiteral("Ja"));
        QTest::qWait(30);
        QCOMPARE(area.count(NIM_ADD), 0);
        QVERIFY(main->isVisible());
    }

    // "Beenden" from the menu ends the message loop in every state, runs no
    // closing work of an open secondary window, and the icon goes.
    void beendenEndsTheRun_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("secondaryOpen");
        QTest::newRow("window hidden") << false << false;
        QTest::newRow("window shown") << true << false;
        QTest::newRow("secondary window open") << true << true;
        QTest::newRow("hidden, secondary window open") << false << true;
    }
    void beendenEndsTheRun() {
        QFETCH(bool, shown);
        QFETCH(bool, secondaryOpen);
        TForm1* main = startRun(QStringLiteral("Ja"));
        QVERIFY(main);
        TrayMenu* tray = main->Tray;
        if (shown)
            tray->Zendrilostarten1Click();
        ProbeWindow probe(main);
        if (secondaryOpen)
            probe.openWindow();

        QObject context; // no stray timer outlives a failed check
        QTimer::singleShot(0, &context, [this, tray] {
            area.added()->callback(TrayMouse::RightUp, QPoint(300, 200));
            clickItem(tray->PopupMenu6, tray->Beenden2);
        });
        QCOMPARE(runLoop(), 0);
        QVERIFY(!main->isVisible());
        QCOMPARE(probe.closingWork, 0);
        QCOMPARE(area.icons.size(), 1);
        windowSet.reset();
        QVERIFY(area.icons.isEmpty());
    }

    // In a tray start no window is visible; closing a message box must not
    // end the run then.
    void closingLastVisibleWindowKeepsRunning() {
        TForm1* main = startRun(QStringLiteral("Ja"));
        QVERIFY(main);
        QVERIFY(!main->isVisible());
        bool stillRunning = false;
        QObject context;
        QTimer::singleShot(0, &context, [] {
            auto* box = new QWidget;
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
            box->close();
        });
        QTimer::singleShot(100, &context, [&stillRunning, main] {
            stillRunning = true;
            main->Tray->Beenden2Click();
        });
        QCOMPARE(runLoop(), 0);
        QVERIFY(stillRunning);
    }

    // The icon in a real notification area: the program on Xvfb with the
    // trayer panel, the tray setting stored.
    void realNotificationArea();
    // The same on a panel that hosts icons over D-Bus (StatusNotifierItem):
    // lxqt-panel with only its status notifier, on a private session bus.
    void statusNotifierHost();

private:
    // Creates the windows as the program does and lets the start step run.
    TForm1* startRun(const QString& traySetting) {
        if (!traySetting.isNull())
            store.WriteSetting(QStringLiteral("Tray"), traySetting);
        windowSet = std::make_unique<WindowSet>();
        TForm1* main = windowSet->Form1;
        if (!QTest::qWaitFor([main] { return !main->Timer2->isActive(); }, 5000))
            return nullptr;
        return main;
    }

    // The message loop as the program runs it, with a way out should the
    // code under test never end it.
    static int runLoop() {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        return QApplication::exec();
    }

    FakeArea area;
    QStringList errors;
};

#ifdef ZENDRILO_HAVE_XCB

namespace {

// A plain X connection to look at the windows of the test's own server.
class XDisplay {
public:
    explicit XDisplay(const QByteArray& name)
        : connection_(xcb_connect(name.constData(), nullptr)) {}
    ~XDisplay() { xcb_disconnect(connection_); }
    bool ok() const { return !xcb_connection_has_error(connection_); }

    xcb_window_t root() const {
        return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }

    xcb_atom_t atom(const char* name) const {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    QList<xcb_window_t> children(xcb_window_t window) const {
        QList<xcb_window_t> result;
        auto* reply =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (!reply)
            return result;
        const xcb_window_t* first = xcb_query_tree_children(reply);
        result = QList<xcb_window_t>(first, first + xcb_query_tree_children_length(reply));
        free(reply);
        return result;
    }

    qint64 pid(xcb_window_t window) const {
        auto* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        qint64 result = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            result = *static_cast<const quint32*>(xcb_get_property_value(reply));
        free(reply);
        return result;
    }

    QByteArray name(xcb_window_t window) const {
        auto* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256),
            nullptr);
        QByteArray result;
        if (reply)
            result = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                xcb_get_property_value_length(reply));
        free(reply);
        return result;
    }

    bool viewable(xcb_window_t window) const {
        auto* reply = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return result;
    }

    QRect geometry(xcb_window_t window) const {
        auto* reply =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        auto* place = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root(), 0, 0), nullptr);
        QRect result;
        if (reply && place)
            result = QRect(place->dst_x, place->dst_y, reply->width, reply->height);
        free(reply);
        free(place);
        return result;
    }

    // Every window of the process, each with the top-level window it sits in.
    QList<QPair<xcb_window_t, xcb_window_t>> windowsOf(qint64 processId) const {
        QList<QPair<xcb_window_t, xcb_window_t>> found;
        for (xcb_window_t top : children(root())) {
            QList<xcb_window_t> pending{top};
            while (!pending.isEmpty()) {
                const xcb_window_t window = pending.takeFirst();
                if (pid(window) == processId)
                    found.append({window, top});
                pending.append(children(window));
            }
        }
        return found;
    }

    // Button presses and releases as the server would send them; Qt takes
    // sent events as real ones.
    void press(xcb_window_t window, QPoint local, xcb_button_t button) {
        send(XCB_BUTTON_PRESS, window, local, button);
    }
    void release(xcb_window_t window, QPoint local, xcb_button_t button) {
        send(XCB_BUTTON_RELEASE, window, local, button);
    }
    void click(xcb_window_t window, QPoint local, xcb_button_t button) {
        press(window, local, button);
        release(window, local, button);
    }

    // The window's pixels as the server has them.
    QImage image(xcb_window_t window) const {
        const QRect place = geometry(window);
        auto* reply = xcb_get_image_reply(connection_,
                                          xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                        window, 0, 0, uint16_t(place.width()),
                                                        uint16_t(place.height()), ~0u),
                                          nullptr);
        QImage result;
        // 32 bits a pixel is what Xvfb uses for depths 24 and 32.
        if (reply && xcb_get_image_data_length(reply) == place.width() * place.height() * 4)
            result = QImage(xcb_get_image_data(reply), place.width(), place.height(),
                            QImage::Format_RGB32)
                         .copy();
        free(reply);
        return result;
    }

#ifdef ZENDRILO_HAVE_XTEST
    // Real input through the server's test extension: the pointer moves
    // there and the button goes down and up, as under a user's hand.
    void pointerClick(QPoint onRoot, xcb_button_t button) {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(),
                            int16_t(onRoot.x()), int16_t(onRoot.y()), 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, root(), 0, 0,
                            0);
        xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, root(), 0, 0,
                            0);
        xcb_flush(connection_);
    }
#endif

private:
    void send(uint8_t type, xcb_window_t window, QPoint local, xcb_button_t button) {
        const QRect place = geometry(window);
        xcb_button_press_event_t event{};
        event.response_type = type;
        event.detail = button;
        event.time = XCB_CURRENT_TIME;
        event.root = root();
        event.event = window;
        event.root_x = int16_t(place.x() + local.x());
        event.root_y = int16_t(place.y() + local.y());
        event.event_x = int16_t(local.x());
        event.event_y = int16_t(local.y());
        // The state is the one before the event: the button is down at its release.
        event.state = type == XCB_BUTTON_RELEASE ? uint16_t(XCB_BUTTON_MASK_1 << (button - 1)) : 0;
        event.same_screen = 1;
        const uint32_t mask =
            type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE;
        xcb_send_event(connection_, 0, window, mask, reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
};

// A helper program that is asked to leave when it goes, and killed only
// when it won't.
class Child : public QProcess {
public:
    ~Child() override {
        if (state() == NotRunning)
            return;
        terminate();
        if (!waitForFinished(5000)) {
            kill();
            waitForFinished(5000);
        }
    }
};

// Starts a program that ends with the test, also when the test crashes.
QString startChild(QProcess& child, const QString& name, const QStringList& arguments,
                   const QProcessEnvironment& environment) {
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        return name + QStringLiteral(" is not installed");
    child.setProcessEnvironment(environment);
    child.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    child.start(path, arguments);
    if (!child.waitForStarted(20000))
        return name + QStringLiteral(" did not start: ") + child.errorString();
    return {};
}

// A private session bus; its address goes into the environment.
QString startBus(QProcess& bus, QProcessEnvironment& environment) {
    const QString failed = startChild(bus, QStringLiteral("dbus-daemon"),
                                      {"--session", "--nofork", "--print-address"}, environment);
    if (!failed.isEmpty())
        return failed;
    if (!QTest::qWaitFor([&] { return bus.canReadLine(); }, 20000))
        return QStringLiteral("dbus-daemon named no address: ") +
               QString::fromLocal8Bit(bus.readAllStandardError());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QString::fromUtf8(bus.readLine()).trimmed());
    return {};
}

QVariant busProperty(const QDBusConnection& bus, const QString& service, const QString& path,
                     const QString& interface, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

// A menu exported over D-Bus (com.canonical.dbusmenu), one line an entry:
// its label, "-" for a separator, and "(disabled)" behind a disabled one.
// The entries' numbers go to ids, by label, when asked for.
QStringList exportedMenu(const QDBusConnection& bus, const QString& service, const QString& path,
                         QHash<QString, int>* ids = nullptr) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    get << 0 << -1 << QStringList();
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return {QStringLiteral("no layout: ") + reply.errorMessage()};
    const auto layout = reply.arguments().at(1).value<QDBusArgument>();
    int id = 0;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    QStringList entries;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const auto item = child.variant().value<QDBusArgument>();
        item.beginStructure();
        item >> id >> properties;
        item.endStructure();
        // Missing properties have their defaults: shown, enabled, an item.
        if (!properties.value(QStringLiteral("visible"), true).toBool())
            continue;
        QString entry = properties.value(QStringLiteral("type")) == QStringLiteral("separator")
                            ? QStringLiteral("-")
                            : properties.value(QStringLiteral("label")).toString();
        if (ids)
            ids->insert(entry, id);
        if (!properties.value(QStringLiteral("enabled"), true).toBool())
            entry += QStringLiteral(" (disabled)");
        entries.append(entry);
    }
    layout.endArray();
    layout.endStructure();
    return entries;
}

// Where two pictures of the same window differ.
QRect changedArea(const QImage& before, const QImage& after) {
    QRect area;
    if (before.size() != after.size())
        return area;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

void TrayTest::realNotificationArea() {
    const QString program = QStringLiteral(ZENDRILO_BINARY_DIR "/app/Zendrilo");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    fixtures::RealDisplay display;
    ZENDRILO_NEED_STARTED(display.startServer(QSize(800, 600)));
    ZENDRILO_NEED_STARTED(display.startPanel());
    XDisplay x(display.name());
    QVERIFY(x.ok());

    // A bus of its own without a D-Bus notification area, so that a desktop
    // around the test can't take the icon from the panel.
    QProcessEnvironment environment = display.environment();
    Child bus;
    ZENDRILO_NEED_STARTED(startBus(bus, environment));

    store.WriteSetting(QStringLiteral("Tray"), QStringLiteral("Ja"));
    QProcess zendrilo; // ended before the display goes
    zendrilo.setProcessEnvironment(environment);
    zendrilo.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    zendrilo.start(program, {});
    QVERIFY(zendrilo.waitForStarted(20000));
    const qint64 pid = zendrilo.processId();

    // The icon sits in the panel, and the main window is gone from the screen.
    xcb_window_t icon = XCB_WINDOW_NONE;
    xcb_window_t mainWindow = XCB_WINDOW_NONE;
    const auto look = [&] {
        icon = mainWindow = XCB_WINDOW_NONE;
        for (const auto& [window, top] : x.windowsOf(pid)) {
            if (window != top && x.pid(top) != pid)
                icon = window;
            if (window == top && x.name(window) == "Quorvant - Zendrilo")
                mainWindow = window;
        }
        return icon != XCB_WINDOW_NONE && mainWindow != XCB_WINDOW_NONE && !x.viewable(mainWindow);
    };
    QVERIFY2(QTest::qWaitFor(look, 30000), "no icon in the panel, or the main window still shown");
    // The panel embeds the icon first and maps it a moment later.
    QVERIFY2(QTest::qWaitFor([&] { return x.viewable(icon); }, 10000),
             "the icon in the panel is not shown");

    // A right click on the icon opens the menu, a new window of the program,
    // when the button comes up: nothing opens while it is down.
    const auto menuWindow = [&] {
        for (const auto& [window, top] : x.windowsOf(pid))
            if (window == top && window != mainWindow && x.viewable(window) &&
                x.geometry(window).height() > 40)
                return window;
        return xcb_window_t(XCB_WINDOW_NONE);
    };
    const auto menuShown = [&] { return menuWindow() != XCB_WINDOW_NONE; };
    x.press(icon, QPoint(5, 5), 3);
    QVERIFY2(!QTest::qWaitFor(menuShown, 300), "the tray menu opened at the button press");
    x.release(icon, QPoint(5, 5), 3);
    QVERIFY2(QTest::qWaitFor(menuShown, 10000), "the tray menu did not open");

    // Its first item, "Zendrilo starten", shows the main window and closes
    // the menu.
    xcb_window_t menu = menuWindow();
    x.click(menu, QPoint(x.geometry(menu).width() / 2, 12), 1);
    QVERIFY2(QTest::qWaitFor([&] { return x.viewable(mainWindow); }, 10000),
             "the main window did not come back");
    QVERIFY2(QTest::qWaitFor([&] { return !menuShown(); }, 10000), "the tray menu stayed open");

    // Its last item, "Beenden", ends the program.
    x.click(icon, QPoint(5, 5), 3);
    QVERIFY2(QTest::qWaitFor(menuShown, 10000), "the tray menu did not open again");
    menu = menuWindow();
    x.click(menu, QPoint(x.geometry(menu).width() / 2, x.geometry(menu).height() - 12), 1);
    QVERIFY2(zendrilo.waitForFinished(20000), "the program did not end");
    QCOMPARE(zendrilo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zendrilo.exitCode(), 0);
}

#ifdef ZENDRILO_HAVE_XTEST

void TrayTest::statusNotifierHost() {
    const QString program = QStringLiteral(ZENDRILO_BINARY_DIR "/app/Zendrilo");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    fixtures::RealDisplay display;
    ZENDRILO_NEED_STARTED(display.startServer(QSize(800, 600)));
    XDisplay x(display.name());
    QVERIFY(x.ok());
    QProcessEnvironment environment = display.environment();
    Child bus; // the children end before the display, the latest first
    ZENDRILO_NEED_STARTED(startBus(bus, environment));
    const QString address = environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const QString busName = QStringLiteral("statusNotifierHost");
    const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(busName); });
    const QDBusConnection dbus = QDBusConnection::connectToBus(address, busName);
    QVERIFY2(dbus.isConnected(), qPrintable(dbus.lastError().message()));

    // The panel with nothing but its status notifier, from a configuration
    // of its own.
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkpath(QStringLiteral("config/lxqt")));
    QFile config(work.filePath(QStringLiteral("config/lxqt/panel.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("panels=panel1\n\n"
                 "[panel1]\nplugins=statusnotifier\nposition=Bottom\ndesktop=0\n\n"
                 "[statusnotifier]\ntype=statusnotifier\nalignment=Left\n");
    config.close();
    QProcessEnvironment panelEnvironment = environment;
    panelEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                            work.filePath(QStringLiteral("config")));
    Child panel;
    ZENDRILO_NEED_STARTED(startChild(panel, QStringLiteral("lxqt-panel"), {}, panelEnvironment));
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    const auto watcherProperty = [&](const char* name) {
        return busProperty(dbus, watcher, QStringLiteral("/StatusNotifierWatcher"), watcher,
                           QLatin1String(name));
    };
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return watcherProperty("IsStatusNotifierHostRegistered").toBool() ||
                            panel.state() == QProcess::NotRunning;
                 },
                 30000),
             "lxqt-panel hosts no status notifier items");
    QVERIFY2(panel.state() == QProcess::Running, panel.readAllStandardError().constData());
    xcb_window_t panelWindow = XCB_WINDOW_NONE;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     for (const auto& [window, top] : x.windowsOf(panel.processId()))
                         if (window == top && x.viewable(window) &&
                             x.geometry(window).width() == 800)
                             panelWindow = window;
                     return panelWindow != XCB_WINDOW_NONE;
                 },
                 20000),
             "the panel is not shown");
    const QRect panelPlace = x.geometry(panelWindow);
    // The empty panel once it is drawn: the same in two looks a moment apart.
    QImage emptyPanel;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QImage previous = emptyPanel;
                     QTest::qWait(200);
                     emptyPanel = x.image(panelWindow);
                     return !emptyPanel.isNull() && emptyPanel == previous;
                 },
                 20000),
             "the panel keeps changing");

    store.WriteSetting(QStringLiteral("Tray"), QStringLiteral("Ja"));
    QProcess zendrilo;
    zendrilo.setProcessEnvironment(environment);
    zendrilo.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    zendrilo.start(program, {});
    QVERIFY(zendrilo.waitForStarted(20000));
    const qint64 pid = zendrilo.processId();

    // The item is registered, names a real menu, and the main window is gone
    // from the screen.
    QString service;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QStringList items =
                         watcherProperty("RegisteredStatusNotifierItems").toStringList();
                     if (!items.isEmpty())
                         service = items.constFirst().section(QLatin1Char('/'), 0, 0);
                     return !service.isEmpty();
                 },
                 30000),
             "the program registered no item");
    const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
    const QString menuPath =
        busProperty(dbus, service, QStringLiteral("/StatusNotifierItem"), itemInterface, "Menu")
            .value<QDBusObjectPath>()
            .path();
    QVERIFY2(!menuPath.isEmpty() && menuPath != QLatin1String("/NO_DBUSMENU"),
             qPrintable(menuPath));
    xcb_window_t mainWindow = XCB_WINDOW_NONE;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     for (const auto& [window, top] : x.windowsOf(pid))
                         if (window == top && x.name(window) == "Quorvant - Zendrilo")
                             mainWindow = window;
                     return mainWindow != XCB_WINDOW_NONE && !x.viewable(mainWindow);
                 },
                 30000),
             "the main window is still shown");
    // No window of ours is embedded: the panel draws the icon.
    for (const auto& [window, top] : x.windowsOf(pid))
        QVERIFY(window == top);
    const QStringList hiddenMenu{"Zendrilo starten", "Zendrilo schließen (disabled)", "-",
                                 "Beenden"};
    QCOMPARE(exportedMenu(dbus, service, menuPath), hiddenMenu);

    // The panel's button for the item: where the panel changed.
    QRect button;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     button = changedArea(emptyPanel, x.image(panelWindow));
                     return button.width() >= 8 && button.height() >= 8;
                 },
                 20000),
             "the panel shows no button for the item");
    const QPoint onButton = panelPlace.topLeft() + button.center();

    // A menu window of the panel's, not the program's.
    const auto panelMenu = [&] {
        for (const auto& [window, top] : x.windowsOf(panel.processId()))
            if (window == top && window != panelWindow && x.viewable(window) &&
                x.geometry(window).height() > 40)
                return window;
        return xcb_window_t(XCB_WINDOW_NONE);
    };
    const auto programMenuShown = [&] {
        for (const auto& [window, top] : x.windowsOf(pid))
            if (window == top && window != mainWindow && x.viewable(window))
                return true;
        return false;
    };

    // A left click does nothing: Activate, from the panel and once more
    // straight over the bus, whose answer comes after the program acted.
    x.pointerClick(onButton, 1);
    QDBusMessage activate = QDBusMessage::createMethodCall(
        service, QStringLiteral("/StatusNotifierItem"), itemInterface, QStringLiteral("Activate"));
    activate << int(onButton.x()) << int(onButton.y());
    QCOMPARE(dbus.call(activate, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);
    QVERIFY2(!QTest::qWaitFor([&] { return x.viewable(mainWindow) || programMenuShown(); }, 500),
             "a left click showed a window");

    // A right click opens the panel's menu; its first entry, "Zendrilo
    // starten", shows the main window, and the entries follow.
    x.pointerClick(onButton, 3);
    QVERIFY2(QTest::qWaitFor([&] { return panelMenu() != XCB_WINDOW_NONE; }, 10000),
             "the panel opened no menu");
    xcb_window_t menu = panelMenu();
    QRect menuPlace = x.geometry(menu);
    x.pointerClick(menuPlace.topLeft() + QPoint(menuPlace.width() / 2, 12), 1);
    QVERIFY2(QTest::qWaitFor([&] { return x.viewable(mainWindow); }, 10000),
             "the main window did not come back");
    QVERIFY2(QTest::qWaitFor([&] { return panelMenu() == XCB_WINDOW_NONE; }, 10000),
             "the panel's menu stayed open");
    const QStringList shownMenu{"Zendrilo starten (disabled)", "Zendrilo schließen", "-",
                                "Beenden"};
    QVERIFY(
        QTest::qWaitFor([&] { return exportedMenu(dbus, service, menuPath) == shownMenu; }, 10000));
    QCOMPARE(exportedMenu(dbus, service, menuPath), shownMenu);

    // A host that draws no exported menu asks the item for its own instead:
    // the program's menu opens, and a click beside it closes it.
    QDBusMessage contextMenu =
        QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                       itemInterface, QStringLiteral("ContextMenu"));
    contextMenu << int(onButton.x()) << int(onButton.y());
    QCOMPARE(dbus.call(contextMenu, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);
    QVERIFY2(QTest::qWaitFor(programMenuShown, 10000), "the program's own menu did not open");
    const QRect mainPlace = x.geometry(mainWindow);
    x.pointerClick(QPoint(mainPlace.right() + 10, 10), 1);
    QVERIFY2(QTest::qWaitFor([&] { return !programMenuShown(); }, 10000),
             "the program's own menu stayed open");
    QVERIFY(x.viewable(mainWindow));

    // "Zendrilo schließen" as the panel sends it, a click event for the
    // entry: the window is hidden and the entries follow.
    QHash<QString, int> ids;
    exportedMenu(dbus, service, menuPath, &ids);
    QVERIFY(ids.contains(QStringLiteral("Zendrilo schließen")));
    QDBusMessage clicked = QDBusMessage::createMethodCall(
        service, menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    clicked << ids.value(QStringLiteral("Zendrilo schließen")) << QStringLiteral("clicked")
            << QVariant::fromValue(QDBusVariant(QString())) << 0u;
    QCOMPARE(dbus.call(clicked, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);
    QVERIFY2(QTest::qWaitFor([&] { return !x.viewable(mainWindow); }, 10000),
             "the main window stayed");
    QVERIFY(QTest::qWaitFor([&] { return exportedMenu(dbus, service, menuPath) == hiddenMenu; },
                            10000));

    // From the menu again, its last entry, "Beenden", ends the program.
    x.pointerClick(onButton, 3);
    QVERIFY2(QTest::qWaitFor([&] { return panelMenu() != XCB_WINDOW_NONE; }, 10000),
             "the panel opened no menu again");
    menu = panelMenu();
    menuPlace = x.geometry(menu);
    x.pointerClick(menuPlace.bottomLeft() + QPoint(menuPlace.width() / 2, -12), 1);
    QVERIFY2(zendrilo.waitForFinished(20000), "the program did not end");
    QCOMPARE(zendrilo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zendrilo.exitCode(), 0);
    QVERIFY(QTest::qWaitFor(
        [&] { return watcherProperty("RegisteredStatusNotifierItems").toStringList().isEmpty(); },
        10000));
}

#else

void TrayTest::statusNotifierHost() {
    ZENDRILO_NEED_STARTED(
        QStringLiteral("built without the X test extension library (libxcb-xtest0-dev)"));
}

#endif

#else

void TrayTest::statusNotifierHost() {
    ZENDRILO_NEED_STARTED(
        QStringLiteral("built without the X connection library (Debian package libxcb1-dev)"));
}

void TrayTest::realNotificationArea() {
    ZENDRILO_NEED_STARTED(
        QStringLiteral("built without the X connection library (Debian package libxcb1-dev)"));
}

#endif

QTEST_MAIN(TrayTest)
#include "tst_tray.moc"
