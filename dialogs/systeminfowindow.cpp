#include "dialogs/systeminfowindow.h"

TForm3::TForm3(QWidget* mainWindow)
    : SecondaryWindow(mainWindow, QStringLiteral("Systeminfo"), QSize(336, 233)) {
    setObjectName(QStringLiteral("Form3"));
}
