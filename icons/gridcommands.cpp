#include "icons/gridcommands.h"

#include "controls/cellgrid.h"
#include "icons/gridlinewindow.h"
#include "settings/gridlook.h"
#include "settings/settings.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

namespace zendrilo {

void applyScheme(CellGrid& grid, const SchemeItems& items, std::size_t scheme) {
    grid.setBackgroundColour(QColor(gridSchemes[scheme].background));
    grid.setFontColour(QColor(gridSchemes[scheme].captionColour));
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->setChecked(i == scheme);
}

void chooseScheme(SettingsStore& store, CellGrid& grid, const SchemeItems& items,
                  std::size_t scheme) {
    if (items[scheme]->isChecked())
        return;
    applyScheme(grid, items, scheme);
    setColourScheme(store, scheme);
}

void switchGridLinesOn(const GridLineControls& controls) {
    if (controls.on->isChecked())
        return;
    controls.on->setChecked(true);
    controls.off->setChecked(false);
    controls.grid->setGridLineWidth(1);
    controls.widthWindow->Editgrid->setEnabled(true);
    controls.width->setEnabled(true);
    setGridLineWidth(*controls.store, 1);
}

void switchGridLinesOff(const GridLineControls& controls) {
    if (controls.off->isChecked())
        return;
    controls.off->setChecked(true);
    controls.on->setChecked(false);
    controls.widthWindow->Editgrid->setEnabled(false);
    controls.grid->setGridLineWidth(0);
    controls.width->setEnabled(false);
    // Only the line setting goes; the colour scheme and the tray mode the
    // user chose stay stored.
    setGridLineWidth(*controls.store, 0);
}

void restoreGridLines(const GridLineControls& controls, QLabel& startCopy) {
    // Lines off leave "&Breite" out of reach, also when the read fails.
    const auto settle = qScopeGuard([&controls] {
        if (controls.off->isChecked())
            controls.width->setEnabled(false);
    });
    startCopy.setText(gridLineWidth(*controls.store));
    controls.widthWindow->Editgrid->setText(startCopy.text());
    if (lineWidthOf(startCopy.text())) {
        // The field holds the same digit: OK sets the width and writes it back.
        controls.widthWindow->ImageButton1Click();
        controls.on->setChecked(true);
        controls.off->setChecked(false);
        controls.width->setEnabled(true);
    }
}

} // namespace zendrilo
