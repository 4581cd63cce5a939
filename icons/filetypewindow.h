#pragma once

#include "controls/secondarywindow.h"

// The add-file-type window.
class TForm4 : public zendrilo::SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm4(QWidget* mainWindow);
};
