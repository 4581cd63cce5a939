#include "app/startup.h"

#include "app/mainwindow.h"
#include "app/windowset.h"
#include "platform/desktop/endsignals.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <optional>

namespace zendrilo {

namespace {

// Last line of defence: an exception that escaped a handler's guard still
// ends at the error box instead of crossing the event loop.
class Application : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        bool handled = false;
        guarded([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

} // namespace

QString applicationTitle(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

void initialiseApplication(QApplication& app) {
    // The title is the application name, not the display name: Qt would
    // append a display name to every window caption.
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));
    // In a tray start no window is visible, and closing an error box would
    // end the run. Only closing the main window ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    registerWindowFonts();
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

CommandLine::CommandLine(int argc, char** argv) : qtArgc(argc) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--") == 0) {
            qtArgc = i;
            for (int file = i + 1; file < argc; ++file)
                afterOptions_.append(QByteArray(argv[file]));
            break;
        }
    }
    qtArgv.assign(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
}

QList<QByteArray> CommandLine::files() const {
    QList<QByteArray> files;
    for (int i = 1; i < qtArgc; ++i)
        files.append(QByteArray(qtArgv[std::size_t(i)]));
    files += afterOptions_;
    const QByteArray here = QFile::encodeName(QDir::currentPath());
    for (QByteArray& file : files) {
        // Kept whole: a drag later reads the file again from here.
        if (!file.isEmpty() && !file.startsWith('/'))
            file = here + '/' + file;
    }
    files.removeAll(QByteArray());
    return files;
}

std::unique_ptr<WindowSet> startProgram(QApplication& app, const QList<QByteArray>& files) {
    initialiseApplication(app);
    auto windows = std::make_unique<WindowSet>();
    // Before the tray start step, which hides the window once the loop runs.
    if (!files.isEmpty())
        guarded([&] { windows->Form1->extractFiles(files); });
    return windows;
}

namespace {
constexpr char noSharedMemory[] = "QT_XCB_NO_MITSHM";
} // namespace

SocketRepaints::SocketRepaints() : chosen_(!qEnvironmentVariableIsSet(noSharedMemory)) {
    if (chosen_)
        qputenv(noSharedMemory, "1");
}

SocketRepaints::~SocketRepaints() {
    if (chosen_)
        qunsetenv(noSharedMemory);
}

int runProgram(int argc, char** argv) {
    // Files named on the command line are extracted at start; Qt reads its
    // own options first.
    CommandLine commandLine(argc, argv);
    std::optional<SocketRepaints> socketRepaints(std::in_place);
    Application app(commandLine.qtArgc, commandLine.qtArgv.data());
    socketRepaints.reset();
    // Ended by a signal (logout, Ctrl+C, a closed terminal) the run ends as
    // the session's end does: through "Beenden", which the main window makes
    // of a quit request, and the clean-up after the loop.
    const EndSignals endSignals([] { QCoreApplication::quit(); });
    std::unique_ptr<WindowSet> windows = startProgram(app, commandLine.files());
    const int result = QApplication::exec();
    windows.reset();
    return result;
}

} // namespace zendrilo
