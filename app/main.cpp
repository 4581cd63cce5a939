#include "app/startup.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    // Ties the windows to the menu entry (the Wayland app id, the entry a
    // panel shows for them).
    QGuiApplication::setDesktopFileName(QStringLiteral("example.quorvant.Zendrilo"));
    return zendrilo::runProgram(argc, argv);
}
