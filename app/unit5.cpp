/*
 * Gives the shared secondary-window base this window's main window, title and size.
 */
#include "app/unit5.h"

TForm5::TForm5(QWidget* mainWindow)
    : SecondaryWindow(mainWindow, QStringLiteral("Optionen"), QSize(335, 397)) {
    setObjectName(QStringLiteral("Form5"));
}
