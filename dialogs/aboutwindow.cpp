#include "dialogs/aboutwindow.h"

TInfo::TInfo(QWidget* mainWindow)
    : SecondaryWindow(mainWindow, QStringLiteral("Info"), QSize(336, 233)) {
    setObjectName(QStringLiteral("Info"));
}
