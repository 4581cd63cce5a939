#include "app/unit1.h"

#include "app/windowlook.h"
#include "platform/desktopfolder.h"
#include "platform/errorbox.h"
#include "settings/settingsstore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>

namespace {
QLabel* invisibleLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->hide();
    return label;
}
} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    auto* client = new QWidget(this);
    setCentralWidget(client);
    zendrilo::applyWindowLook(this, QStringLiteral("Quorvant - Zendrilo"), QSize(742, 499),
                              zendrilo::TitleButtons::MinimiseAndClose);

    Labeldesktop = invisibleLabel(client, "Labeldesktop");
    Labelfarbe = invisibleLabel(client, "Labelfarbe");
    Labelreg = invisibleLabel(client, "Labelreg");
    Label4 = invisibleLabel(client, "Label4");

    zendrilo::guarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
    FormDestroy();
}

// A read that fails ends the step: what comes after it keeps the defaults.
void TForm1::FormCreate() {
    Labelfarbe->setText(zendrilo::ReadSetting(QStringLiteral("Farbe")));
    Labelreg->setText(zendrilo::ReadSetting(QStringLiteral("Tray")));
    Labeldesktop->setText(zendrilo::desktopFolder());
}

void TForm1::FormDestroy() {}

void TForm1::Quit() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // No confirmation: closing the main window always ends the message loop,
    // also while a secondary window is open.
    event->accept();
    QCoreApplication::quit();
}
