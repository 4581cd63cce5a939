// The yardstick for the start-up time: a bare Qt main window of the program's
// size with a menu bar, titled "Bare".

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&Datei"));
    file->addAction(QStringLiteral("&Beenden"), &app, &QApplication::quit);
    window.resize(742, 499);
    window.show();
    return QApplication::exec();
}
