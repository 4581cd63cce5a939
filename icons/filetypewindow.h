#pragma once

#include "controls/secondarywindow.h"

class QLabel;
class QLineEdit;
class TImageButton;
namespace zendrilo {
class FileDialog;
}

// The add-file-type window: adds one entry to the open dialog's list of file
// types for the rest of the run.
class TForm4 : public zendrilo::SecondaryWindow {
    Q_OBJECT
public:
    // openDialog is the dialog whose filter text the add command extends; it
    // outlives this window.
    TForm4(QWidget* mainWindow, zendrilo::FileDialog* openDialog);

    QLabel* Label1; // what to type where
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit1;           // description
    QLineEdit* Edit2;           // pattern
    TImageButton* ImageButton2; // "Hinzufügen"
    QLabel* Image2;             // footer bar
    TImageButton* ImageButton1; // "OK"

    // Adds the typed pair as typed, then closes the window.
    void ImageButton2Click();
    // Closes without adding.
    void ImageButton1Click();

protected:
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void clearEdits();

    zendrilo::FileDialog* openDialog_;
};
