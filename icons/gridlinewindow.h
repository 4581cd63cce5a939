#pragma once

#include "controls/secondarywindow.h"

#include <functional>

class QLabel;
class QLineEdit;
class TImageButton;
namespace zendrilo {
class SettingsStore;
}

// The grid-line-width input window ("Eingabe").
class TForm6 : public zendrilo::SecondaryWindow {
    Q_OBJECT
public:
    // setLineWidth draws the grid's lines at the width given (1 to 5); the
    // width is stored in settings.
    TForm6(QWidget* mainWindow, zendrilo::SettingsStore& settings,
           std::function<void(int width)> setLineWidth);

    QLabel* Label1;
    QLineEdit* Editgrid;
    TImageButton* ImageButton1; // OK

    // OK: a digit from 1 to 5 becomes the line width and is stored in
    // "Gitter"; any other text changes nothing. The window closes either way.
    void ImageButton1Click();

private:
    // Every change of the field's text, typed or set by the program.
    void EditgridChange();

    zendrilo::SettingsStore& settings_;
    std::function<void(int)> setLineWidth_;
};
