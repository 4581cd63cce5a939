#include "icons/filetypewindow.h"

TForm4::TForm4(QWidget* mainWindow)
    : SecondaryWindow(mainWindow, QStringLiteral("Datei-Typ hinzufügen"), QSize(336, 233)) {
    setObjectName(QStringLiteral("Form4"));
}
