#pragma once

#include "controls/secondarywindow.h"

// The system-information window.
class TForm3 : public zendrilo::SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm3(QWidget* mainWindow);
};
