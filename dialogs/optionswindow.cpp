#include "dialogs/optionswindow.h"

#include "platform/shellopen.h"

#include <QLineEdit>

namespace {
QLineEdit* invisibleEdit(QWidget* parent, const char* name, const char* text) {
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setObjectName(QLatin1String(name));
    edit->hide();
    return edit;
}
} // namespace

TForm5::TForm5(QWidget* mainWindow)
    : SecondaryWindow(mainWindow, QStringLiteral("Optionen"), QSize(335, 397)) {
    setObjectName(QStringLiteral("Form5"));
    Edit1 = invisibleEdit(this, "Edit1", "https://www.quorvant.example/");
    Edit2 = invisibleEdit(this, "Edit2", "mailto:info@quorvant.example");
    Edit3 = invisibleEdit(this, "Edit3", "mailto:support@quorvant.example");
    Edit5 = invisibleEdit(this, "Edit5", "https://www.quorvant.example/nversion.htm");
}

void TForm5::openTarget(const QLineEdit* edit) {
    // Always this window as owner, also while it is hidden.
    zendrilo::ShellExecute(this, QStringLiteral("open"), edit->text(), QString(), QString(),
                           zendrilo::SW_SHOW);
}

void TForm5::ImageButton4Click() {
    openTarget(Edit1);
}
void TForm5::ImageButton5Click() {
    openTarget(Edit2);
}
void TForm5::ImageButton6Click() {
    openTarget(Edit3);
}
