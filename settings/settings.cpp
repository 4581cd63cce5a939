/*
 * Reads and writes three settings as text in the store it is handed. Nothing is kept between
 * calls, and "off" or "no lines" is expressed by removing the entry, so it then reads as if never
 * set.
 */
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

QString colourScheme(SettingsStore& store) {
    return store.ReadSetting(colourKey);
}

void setColourScheme(SettingsStore& store, std::size_t scheme) {
    // at() throws for an index past the last scheme, before anything is stored.
    store.WriteSetting(colourKey, QLatin1String(gridSchemes.at(scheme).word));
}

QString trayStart(SettingsStore& store) {
    return store.ReadSetting(trayKey);
}

bool startsInTray(const QString& stored) {
    return stored == trayOn;
}

void setTrayStart(SettingsStore& store, bool on) {
    if (on)
        store.WriteSetting(trayKey, trayOn);
    else
        store.RemoveSetting(trayKey);
}

QString gridLineWidth(SettingsStore& store) {
    return store.ReadSetting(gridLineKey);
}

void setGridLineWidth(SettingsStore& store, int width) {
    // The upper limit is not checked here; keeping to 5 is up to the caller.
    if (width == 0)
        store.RemoveSetting(gridLineKey);
    else
        store.WriteSetting(gridLineKey, QString::number(width));
}

} // namespace zendrilo
