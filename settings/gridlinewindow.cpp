/*
 * Gives the input window its title, size and object name.
 */
#include "settings/gridlinewindow.h"

TForm6::TForm6(QWidget* mainWindow)
    : SecondaryWindow(mainWindow, QStringLiteral("Eingabe"), QSize(213, 137)) {
    setObjectName(QStringLiteral("Form6"));
}
