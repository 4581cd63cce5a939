#include "app/startup.h"
#include "engine/iconpixels.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    // Ties the windows to the menu entry (the Wayland app id, the entry a
    // panel shows for them).
    QGuiApplication::setDesktopFileName(QStringLiteral("example.quorvant.Zendrilo"));
    // libpng's complaints about a broken icon go to Qt's log with the rest.
    zendrilo::setImageLibraryMessages([](const char* message) { qWarning("%s", message); });
    return zendrilo::runProgram(argc, argv);
}
