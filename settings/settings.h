#pragma once

#include <QString>
#include <cstddef>

// The three per-user settings by name: the only place that knows their keys
// and the words stored in them. Reads give the stored text as it is, since
// the windows keep start-up copies of it; the rules in gridlook.h and
// startsInTray() say what a text stands for. Errors are the store's.
namespace zendrilo {

class SettingsStore;

// "Farbe": the word of the grid's colour scheme.
QString colourScheme(SettingsStore& store);
// Stores the word of gridSchemes[scheme].
void setColourScheme(SettingsStore& store, std::size_t scheme);

// "Tray": whether the program starts in the notification area.
QString trayStart(SettingsStore& store);
// Only the exact word "Ja" starts in the tray.
bool startsInTray(const QString& stored);
// On stores "Ja"; off removes the value.
void setTrayStart(SettingsStore& store, bool on);

// "Gitter": the width of the grid's lines.
QString gridLineWidth(SettingsStore& store);
// A width from 1 to 5 is stored as its digit; 0 (no lines) removes the value.
void setGridLineWidth(SettingsStore& store, int width);

} // namespace zendrilo
