#pragma once

#include "controls/secondarywindow.h"

// The grid-line-width input window.
class TForm6 : public zendrilo::SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm6(QWidget* mainWindow);
};
