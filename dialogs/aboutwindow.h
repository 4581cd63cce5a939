#pragma once

#include "controls/secondarywindow.h"

class QAction;
class QLabel;
class QMenu;
class TImageButton;
class TForm3;
class TForm5;

// The About window, with the menu of web and mail links.
class TInfo : public zendrilo::SecondaryWindow {
    Q_OBJECT
public:
    explicit TInfo(QWidget* mainWindow);

    // The system-information window it hands over to, and the options window
    // whose link commands its menu runs. Both are made after this one.
    void setPartners(TForm3* systemInfo, TForm5* options);

    QLabel* Image3; // maker lettering
    QLabel* Image1; // product lettering
    QLabel* Label1; // version
    QLabel* Label3;
    QLabel* Label4;             // arrow towards the link button
    TImageButton* ImageButton3; // opens PopupMenu1
    QLabel* Image2;             // footer bar
    TImageButton* ImageButton1; // "Systeminfo..."
    TImageButton* ImageButton2; // "OK"

    QMenu* PopupMenu1;
    QAction* QuorvantWebseitebesuchen1;
    QAction* Emilschicken1;
    QAction* Support1;

    void ImageButton1Click(); // hand-over to system information
    void ImageButton2Click(); // close
    void ImageButton3Click(); // link menu at the pointer
    void QuorvantWebseitebesuchen1Click();
    void Emilschicken1Click();
    void Support1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TForm3* systemInfo_ = nullptr;
    TForm5* options_ = nullptr;
};
