#pragma once

#include "controls/secondarywindow.h"

// The About window.
class TInfo : public zendrilo::SecondaryWindow {
    Q_OBJECT
public:
    explicit TInfo(QWidget* mainWindow);
};
