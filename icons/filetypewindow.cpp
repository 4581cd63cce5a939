/*
 * Builds the German dialog that adds a named file pattern to the filter of a file dialog owned
 * elsewhere. The constructor lays out two edits and two buttons at fixed positions. One button
 * merges the texts into that dialog's Filter and closes the window, the other closes it and leaves
 * the filter alone. Both empty the edits, so the same window object can be shown again without old
 * text.
 */
#include "icons/filetypewindow.h"

#include "controls/formparts.h"
#include "controls/imagebutton.h"
#include "icons/filtertext.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/filedialog.h"
#include "resources/artwork.h"

#include <QLabel>
#include <QLineEdit>
#include <limits>

namespace zendrilo {

namespace {

// The parent owns the edit and deletes it. QLineEdit would otherwise stop at 32767 characters, so
// the limit is raised.
QLineEdit* edit(QWidget* parent, const char* name, const QRect& geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    // Any text of any length is taken.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

TImageButton* button(QWidget* parent, const char* name, const QString& caption, QPoint at,
                     std::function<void()> command) {
    // Both buttons share this size: placed at x = 253 they end at 326, inside the 336 wide window.
    const ButtonPictures pictures = sideButtonPictures(caption, std::nullopt, QSize(73, 21));
    auto* button = imageButton(parent, name, at, pictures, std::move(command));
    button->setShowHint(true);
    return button;
}

} // namespace

} // namespace zendrilo

TForm4::TForm4(QWidget* mainWindow, zendrilo::FileDialog* openDialog)
    : SecondaryWindow(mainWindow, QStringLiteral("Datei-Typ hinzufügen"), QSize(336, 233)),
      openDialog_(openDialog) {
    setObjectName(QStringLiteral("Form4"));

    Label1 = zendrilo::wrappedLabel(
        this, "Label1",
        QStringLiteral("Geben Sie hier, um die Liste der extrahierbaren Dateitypen zu erweitern, "
                       "bei Bezeichnung einen Namen für den neuen Datei-Typ ein (z.B. Bitmaps) "
                       "und bei Dateiendung die zugehörige Dateiendung (z.B. *.ico). Zum "
                       "Hinzufügen klicken Sie auf Hinzufügen."),
        QRect(8, 8, 321, 65));
    Label2 = zendrilo::textLabel(this, "Label2", QStringLiteral("Bezeichnung"), QPoint(8, 80));
    Label3 = zendrilo::textLabel(this, "Label3", QStringLiteral("Dateiendung"), QPoint(176, 80));
    // Created in tab order; the buttons never take the focus.
    Edit1 = zendrilo::edit(this, "Edit1", QRect(8, 96, 153, 21));
    Edit2 = zendrilo::edit(this, "Edit2", QRect(176, 96, 153, 21));
    // The texts above the edits name them; with no mnemonic in the texts
    // this adds no shortcut.
    Label2->setBuddy(Edit1);
    Label3->setBuddy(Edit2);
    // Capturing this is sound because the button is a child of the form and is destroyed with it.
    ImageButton2 = zendrilo::button(this, "ImageButton2", QStringLiteral("Hinzufügen"),
                                    QPoint(253, 136), [this] { ImageButton2Click(); });
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(zendrilo::footerBar(QSize(335, 41)));
    // The bar ends at 192 + 41 = 233, the window's height. ImageButton1 lies over it and must be
    // created later, since Qt stacks newer siblings on top.
    Image2->setGeometry(0, 192, 335, 41);
    ImageButton1 = zendrilo::button(this, "ImageButton1", QStringLiteral("OK"), QPoint(253, 205),
                                    [this] { ImageButton1Click(); });
}

void TForm4::ImageButton2Click() {
    // The texts must be read before clearEdits runs, or the entry would be built from empty
    // strings.
    openDialog_->Filter =
        zendrilo::withFilterEntry(openDialog_->Filter, Edit1->text(), Edit2->text());
    closeWindow();
    clearEdits();
}

void TForm4::ImageButton1Click() {
    // Whatever was typed is dropped here without reaching the filter.
    clearEdits();
    closeWindow();
}

void TForm4::showEvent(QShowEvent* event) {
    // Typing starts in the first field, as in any dialog opened afresh.
    if (!focusWidget())
        Edit1->setFocus();
    SecondaryWindow::showEvent(event);
}

void TForm4::FormClose() {
    // Clearing edits that are already empty changes nothing, so this may run as well as the
    // clearing in the click handlers.
    clearEdits();
}

void TForm4::clearEdits() {
    Edit1->clear();
    Edit2->clear();
}
