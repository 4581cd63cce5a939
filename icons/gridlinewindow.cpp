/*
 * Takes a grid line width from the user and passes a valid one to the grid and the settings. The
 * text is checked twice: EditgridChange runs when the text changes and replaces a refused digit
 * with "1", and the OK handler parses the field once more and acts only on a width that
 * lineWidthOf accepts. The start step goes the same way, setting the field and then calling the OK
 * handler.
 */
#include "icons/gridlinewindow.h"

#include "controls/formparts.h"
#include "controls/imagebutton.h"
#include "platform/desktop/errorbox.h"
#include "resources/artwork.h"
#include "settings/gridlook.h"
#include "settings/settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace {

// Limits what is typed to one character. Unlike a maximum length it leaves
// text set by the program whole, as the start step sets the stored value.
class OneCharacter : public QValidator {
public:
    using QValidator::QValidator;
    // Empty text is acceptable too, so the digit can be deleted before another one is typed.
    State validate(QString& input, int&) const override {
        return input.size() <= 1 ? Acceptable : Invalid;
    }
};

} // namespace

TForm6::TForm6(QWidget* mainWindow, zendrilo::SettingsStore& settings,
               std::function<void(int width)> setLineWidth)
    : SecondaryWindow(mainWindow, QStringLiteral("Eingabe"), QSize(213, 137)), settings_(settings),
      setLineWidth_(std::move(setLineWidth)) {
    setObjectName(QStringLiteral("Form6"));

    Label1 = zendrilo::wrappedLabel(this, "Label1",
                                    QStringLiteral("Geben Sie hier einen Wert ein, der für die "
                                                   "Breite der Trennlinien des Gitters steht: "
                                                   "(Muss zwischen 1 und 5 liegen)"),
                                    QRect(8, 8, 181, 39));
    Label1->setAttribute(Qt::WA_TranslucentBackground);

    // The first "1" is set before textChanged is connected, so building the window runs no check.
    Editgrid = new QLineEdit(QStringLiteral("1"), this);
    Editgrid->setObjectName(QStringLiteral("Editgrid"));
    Editgrid->setGeometry(8, 56, 195, 21);
    // setValidator takes no ownership; the edit deletes the validator as its parent.
    Editgrid->setValidator(new OneCharacter(Editgrid));
    // The question names the edit; its text has no mnemonic to add.
    Label1->setBuddy(Editgrid);
    connect(Editgrid, &QLineEdit::textChanged, this,
            [this] { zendrilo::guarded([this] { EditgridChange(); }); });

    const zendrilo::ButtonPictures pictures =
        zendrilo::sideButtonPictures(QStringLiteral("OK"), std::nullopt, QSize(73, 21));
    ImageButton1 = zendrilo::imageButton(this, "ImageButton1", QPoint(128, 112), pictures,
                                         [this] { ImageButton1Click(); });
}

void TForm6::EditgridChange() {
    if (!zendrilo::isRefusedDigit(Editgrid->text()))
        return;
    zendrilo::showNoticeBox(zendrilo::lineWidthMessage());
    // Runs this check again, which "1" passes.
    Editgrid->setText(QStringLiteral("1"));
}

void TForm6::ImageButton1Click() {
    const QString text = Editgrid->text();
    if (const std::optional<int> width = zendrilo::lineWidthOf(text)) {
        // Drawing comes before storing: if the callback throws, nothing is stored and the window
        // stays open.
        setLineWidth_(*width);
        zendrilo::setGridLineWidth(settings_, *width);
    }
    closeWindow();
}
