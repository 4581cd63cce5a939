/*
 * Adds just a constructor; the window's behaviour comes from SecondaryWindow.
 */
#pragma once

#include "app/secondarywindow.h"

// The options window.
class TForm5 : public zendrilo::SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm5(QWidget* mainWindow);
};
