#pragma once

#include "controls/secondarywindow.h"
#include "dialogs/systeminforows.h"

class QLabel;
class QTimer;
class TImageButton;
namespace zendrilo {
class CellGrid;
}

// The system-information window: sixteen facts about this computer, filled
// anew at every showing and activation, with the clock and the time since
// system start ticking while it is shown.
class TForm3 : public zendrilo::SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm3(QWidget* mainWindow);

    zendrilo::CellGrid* StringGrid1;
    QLabel* Image2;
    TImageButton* ImageButton1;
    QTimer* Timer1;

    void FormActivate();
    void Timer1Timer();
    void ImageButton1Click();

protected:
    bool event(QEvent* event) override;

private:
    zendrilo::SystemInfoRefresh refresh_;
};
