#include "settings/settings.h"

#include "settings/gridlook.h"
#include "settings/settingsstore.h"

namespace zendrilo {

namespace {

const QString colourKey = QStringLiteral("Farbe");
const QString trayKey = QStringLiteral("Tray");
const QString gridLineKey = QStringLiteral("Gitter");
const QString trayOn = QStringLiteral("Ja");

} // namespace

QString colourScheme() {
    return ReadSetting(colourKey);
}

void setColourScheme(std::size_t scheme) {
    WriteSetting(colourKey, QLatin1String(gridSchemes.at(scheme).word));
}

QString trayStart() {
    return ReadSetting(trayKey);
}

bool startsInTray(const QString& stored) {
    return stored == trayOn;
}

void setTrayStart(bool on) {
    if (on)
        WriteSetting(trayKey, trayOn);
    else
        RemoveSetting(trayKey);
}

QString gridLineWidth() {
    return ReadSetting(gridLineKey);
}

void setGridLineWidth(int width) {
    if (width == 0)
        RemoveSetting(gridLineKey);
    else
        WriteSetting(gridLineKey, QString::number(width));
}

} // namespace zendrilo
