#include "dialogs/aboutwindow.h"

#include "controls/formparts.h"
#include "controls/imagebutton.h"
#include "controls/menuskin.h"
#include "dialogs/optionswindow.h"
#include "dialogs/systeminfowindow.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/fonts.h"
#include "platform/desktop/shellopen.h"
#include "resources/artwork.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>

namespace zendrilo {

namespace {

// This window's own copy of the info-mail address, the same as the options
// window's.
const char* const infoMailTarget = "mailto:info@quorvant.example";

// The window font's look-alike has no bold face and Qt does not make one up,
// so bold labels take the look-alike family that has one.
QFont boldFont(int pixelSize) {
    QFont font = classicFont(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

TImageButton* button(QWidget* parent, const char* name, const ButtonPictures& pictures, QPoint at,
                     std::function<void()> command) {
    auto* button = imageButton(parent, name, at, pictures, std::move(command));
    // Hints on, but there is no hint text to show.
    button->setShowHint(true);
    return button;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& caption, Symbol glyph,
                  std::function<void()> command) {
    QAction* action = menu->addAction(menuGlyph(glyph), caption);
    action->setObjectName(QLatin1String(name));
    QObject::connect(action, &QAction::triggered, menu, [command] { guarded(command); });
    return action;
}

} // namespace

} // namespace zendrilo

TInfo::TInfo(QWidget* mainWindow)
    : SecondaryWindow(mainWindow, QStringLiteral("Info"), QSize(336, 233)) {
    setObjectName(QStringLiteral("Info"));
    // Nothing in here takes the keyboard focus, so the window holds it
    // itself: a screen reader then names the window the user is in.
    setFocusPolicy(Qt::TabFocus);
    const QSize buttonSize(73, 21);
    const zendrilo::ButtonPictures ok =
        zendrilo::sideButtonPictures(QStringLiteral("OK"), std::nullopt, buttonSize);

    Image3 = zendrilo::captionedPicture(this, "Image3", zendrilo::makerLettering(), QPoint(8, 6),
                                        QStringLiteral("Quorvant"));
    Image1 = zendrilo::captionedPicture(this, "Image1", zendrilo::productLettering(), QPoint(8, 48),
                                        QStringLiteral("Zendrilo"));

    Label1 = zendrilo::textLabel(this, "Label1", QStringLiteral("Version 2.0"), QPoint(224, 96));
    Label1->setFont(zendrilo::boldFont(11));
    QPalette teal = Label1->palette();
    teal.setColor(QPalette::WindowText, QColor(zendrilo::tealRgb));
    Label1->setPalette(teal);
    Label1->adjustSize();

    Label3 =
        zendrilo::textLabel(this, "Label3", QStringLiteral("Quorvant im Internet"), QPoint(8, 152));
    Label4 = zendrilo::textLabel(this, "Label4", QStringLiteral("->"), QPoint(144, 151));
    Label4->setFont(zendrilo::boldFont(13)); // 10 points on the classic screen
    Label4->adjustSize();

    // The link button shows the same pictures as "OK".
    ImageButton3 = zendrilo::button(this, "ImageButton3", ok, QPoint(252, 150),
                                    [this] { ImageButton3Click(); });
    // One of two "OK"s: the line it ends tells them apart.
    ImageButton3->setAccessibleDescription(Label3->text());
    Image2 =
        zendrilo::pictureLabel(this, "Image2", zendrilo::footerBar(QSize(335, 41)), QPoint(0, 192));
    ImageButton1 = zendrilo::button(
        this, "ImageButton1",
        zendrilo::sideButtonPictures(QStringLiteral("Systeminfo..."), std::nullopt, buttonSize),
        QPoint(13, 204), [this] { ImageButton1Click(); });
    ImageButton2 = zendrilo::button(this, "ImageButton2", ok, QPoint(252, 204),
                                    [this] { ImageButton2Click(); });

    using zendrilo::Symbol;
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QuorvantWebseitebesuchen1 = zendrilo::menuItem(
        PopupMenu1, "QuorvantWebseitebesuchen1", QStringLiteral("Quorvant Webseite besuchen"),
        Symbol::BrowserGlobe, [this] { QuorvantWebseitebesuchen1Click(); });
    Emilschicken1 =
        zendrilo::menuItem(PopupMenu1, "Emilschicken1", QStringLiteral("E-m@il schicken"),
                           Symbol::Envelope, [this] { Emilschicken1Click(); });
    Support1 = zendrilo::menuItem(PopupMenu1, "Support1", QStringLiteral("Support"),
                                  Symbol::ComputerGlobe, [this] { Support1Click(); });
    zendrilo::applyMenuSkin(PopupMenu1);
}

void TInfo::showEvent(QShowEvent* event) {
    // Given once shown, as the focus left behind elsewhere would keep it.
    if (!focusWidget())
        setFocus();
    SecondaryWindow::showEvent(event);
}

void TInfo::setPartners(TForm3* systemInfo, TForm5* options) {
    systemInfo_ = systemInfo;
    options_ = options;
}

void TInfo::ImageButton1Click() {
    if (systemInfo_)
        handOver(systemInfo_);
}

void TInfo::ImageButton2Click() {
    closeWindow();
}

void TInfo::ImageButton3Click() {
    // Modal, as the platform's popup is: the button's release follows its end.
    PopupMenu1->exec(QCursor::pos());
}

void TInfo::QuorvantWebseitebesuchen1Click() {
    if (options_)
        options_->ImageButton4Click();
}

void TInfo::Emilschicken1Click() {
    zendrilo::ShellExecute(this, QStringLiteral("open"),
                           QString::fromLatin1(zendrilo::infoMailTarget), QString(), QString(),
                           zendrilo::SW_SHOW);
}

void TInfo::Support1Click() {
    if (options_)
        options_->ImageButton6Click();
}
