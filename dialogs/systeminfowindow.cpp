#include "dialogs/systeminfowindow.h"

#include "controls/cellgrid.h"
#include "controls/formparts.h"
#include "controls/imagebutton.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/timers.h"
#include "resources/artwork.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

using zendrilo::guarded;

TForm3::TForm3(QWidget* mainWindow)
    : SecondaryWindow(mainWindow, QStringLiteral("Systeminfo"), QSize(336, 233)) {
    setObjectName(QStringLiteral("Form3"));

    StringGrid1 = new zendrilo::CellGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(0, 0, 335, 193);
    StringGrid1->setColumnCount(2);
    StringGrid1->setRowCount(zendrilo::systemInfoRowCount);
    StringGrid1->setDefaultColumnWidth(157);
    StringGrid1->setDefaultRowHeight(18);
    StringGrid1->setGridLineWidth(1);
    StringGrid1->setRowSelect(true);
    StringGrid1->setAccessibleName(QStringLiteral("Systeminfo"));

    // The footer lies one pixel over the grid's foot, as laid out.
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(0, 192, 335, 41);
    Image2->setPixmap(zendrilo::footerBar(Image2->size()));

    const zendrilo::ButtonPictures pictures =
        zendrilo::sideButtonPictures(QStringLiteral("OK"), std::nullopt, QSize(73, 21));
    ImageButton1 = zendrilo::imageButton(this, "ImageButton1", QPoint(253, 205), pictures,
                                         [this] { ImageButton1Click(); });

    // Runs only while the window is shown: hidden rows can't be seen, and a
    // resident program must not wake a hundred times a second for them.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(zendrilo::timerInterval(1));
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
}

bool TForm3::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // Every row is current the moment the window is seen, also where the
        // window manager withholds the activation; the ticks go on from there.
        guarded([this] { FormActivate(); });
        Timer1->start();
        break;
    case QEvent::Hide:
        Timer1->stop();
        break;
    case QEvent::WindowActivate:
        guarded([this] { FormActivate(); });
        break;
    default:
        break;
    }
    return SecondaryWindow::event(event);
}

void TForm3::FormActivate() {
    const QList<zendrilo::SystemInfoRow> rows = zendrilo::systemInfoRows(QLocale::system());
    for (int row = 0; row < rows.size(); ++row) {
        StringGrid1->setText(0, row, rows[row].label);
        StringGrid1->setText(1, row, rows[row].value);
    }
}

void TForm3::Timer1Timer() {
    StringGrid1->setText(1, zendrilo::clockRow, refresh_.clock(QLocale::system()));
    StringGrid1->setText(1, zendrilo::uptimeRow, refresh_.uptime());
}

void TForm3::ImageButton1Click() {
    closeWindow();
}
