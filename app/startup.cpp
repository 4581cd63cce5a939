#include "app/startup.h"

#include "app/windowset.h"
#include "platform/errorbox.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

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

int runProgram(int argc, char** argv) {
    // Command-line arguments are not the program's input; Qt may read its own.
    Application app(argc, argv);
    initialiseApplication(app);
    createWindows();
    const int result = QApplication::exec();
    destroyWindows();
    return result;
}

} // namespace zendrilo
