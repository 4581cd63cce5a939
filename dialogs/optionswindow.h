#pragma once

#include "controls/secondarywindow.h"

class QLineEdit;

// The options window. It holds the link targets, so the link commands live
// here whichever window they are chosen in.
class TForm5 : public zendrilo::SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm5(QWidget* mainWindow);

    // Invisible fixed targets: web site, info mail, support mail, new version.
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit5;

    void ImageButton4Click(); // web site
    void ImageButton5Click(); // info mail
    void ImageButton6Click(); // support mail

private:
    void openTarget(const QLineEdit* edit);
};
