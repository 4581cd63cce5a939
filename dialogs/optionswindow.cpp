#include "dialogs/optionswindow.h"

#include "controls/animate.h"
#include "controls/formparts.h"
#include "controls/imagebutton.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/fonts.h"
#include "platform/desktop/shellopen.h"
#include "platform/desktop/timers.h"
#include "resources/artwork.h"
#include "resources/searchanimation.h"
#include "settings/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

using zendrilo::guarded;

namespace zendrilo {

namespace {

// The system's window-frame colour, which the pages' texts are drawn in.
const QColor windowFrameColour(0, 0, 0);

QLineEdit* invisibleEdit(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(place);
    edit->hide();
    return edit;
}

QLabel* symbolPicture(QWidget* parent, const char* name, Symbol symbol, QRect place) {
    return pictureLabel(parent, name, QPixmap::fromImage(renderSymbol(symbol, place.size())),
                        place.topLeft());
}

// A frame around a group, its title painted in.
QLabel* groupFrame(QWidget* parent, const char* name, const QString& title, QSize size, QPoint at) {
    return captionedPicture(parent, name, titledFrame(title, size), at, title);
}

QLabel* arrow(QWidget* parent, const char* name, QPoint at) {
    QLabel* arrowLabel = textLabel(parent, name, QStringLiteral("->"), at);
    QFont font = arrowLabel->font();
    font.setBold(true);
    font.setPixelSize(13); // 10 points on the classic screen
    arrowLabel->setFont(font);
    arrowLabel->adjustSize();
    return arrowLabel;
}

QWidget* page(QTabWidget* pages, const char* name, const QString& title) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QLatin1String(name));
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, Qt::white);
    sheet->setPalette(palette);
    sheet->setAutoFillBackground(true);
    pages->addTab(sheet, title);
    return sheet;
}

// The pages refuse input during the update check but keep their looks:
// texts are not etched and pictures are not faded while disabled.
class SteadyLook : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override {
        if (mode == QIcon::Disabled)
            return pixmap;
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_EtchDisabledText || hint == SH_DitherDisabledText)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Disabled colours the same as the active ones, for every role.
void keepColoursWhenDisabled(QPalette& palette) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colourRole = QPalette::ColorRole(role);
        if (colourRole == QPalette::NoRole)
            continue;
        palette.setBrush(QPalette::Disabled, colourRole,
                         palette.brush(QPalette::Active, colourRole));
    }
}

void keepLooksWhenDisabled(QWidget* widget, QStyle* style) {
    QPalette palette = widget->palette();
    keepColoursWhenDisabled(palette);
    widget->setPalette(palette);
    widget->setStyle(style);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        // Children with colours of their own keep them when disabled too.
        if (child->testAttribute(Qt::WA_SetPalette)) {
            QPalette own = child->palette();
            keepColoursWhenDisabled(own);
            child->setPalette(own);
        }
        child->setStyle(style);
    }
}

} // namespace

} // namespace zendrilo

TForm5::TForm5(QWidget* mainWindow, zendrilo::SettingsStore& settings,
               zendrilo::OptionsWiring wiring)
    : SecondaryWindow(mainWindow, QStringLiteral("Optionen"), QSize(335, 397)), settings_(settings),
      wiring_(std::move(wiring)) {
    setObjectName(QStringLiteral("Form5"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 335, 353);
    QPalette texts = PageControl1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            texts.setColor(group, role, zendrilo::windowFrameColour);
    }
    PageControl1->setPalette(texts);
    TabSheet1 = zendrilo::page(PageControl1, "TabSheet1", QStringLiteral("Standard"));
    TabSheet2 = zendrilo::page(PageControl1, "TabSheet2", QStringLiteral("Erweitert"));
    TabSheet3 = zendrilo::page(PageControl1, "TabSheet3", QStringLiteral("Extras"));
    buildStandardPage();
    buildAdvancedPage();
    buildExtrasPage();
    PageControl1->setCurrentWidget(TabSheet1);
    auto* look = new zendrilo::SteadyLook;
    look->setParent(this);
    zendrilo::keepLooksWhenDisabled(PageControl1, look);

    zendrilo::pictureLabel(this, "Image1", zendrilo::footerBar(QSize(335, 41)), QPoint(0, 356));
    ImageButton1 = button(this, "ImageButton1", QStringLiteral("OK"), QRect(251, 368, 73, 21),
                          &TForm5::ImageButton1Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(zendrilo::timerInterval(1));
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(zendrilo::timerInterval(5000));
    connect(Timer2, &QTimer::timeout, this, [this] { guarded([this] { Timer2Timer(); }); });

    FormCreate(wiring_.trayCopy);
}

void TForm5::buildStandardPage() {
    using zendrilo::Symbol;
    using zendrilo::titledFrame;
    QWidget* sheet = TabSheet1;
    zendrilo::groupFrame(sheet, "Image6", QStringLiteral("Systeminfo"), QSize(329, 97),
                         QPoint(0, 8));
    zendrilo::symbolPicture(sheet, "Image3", Symbol::FolderTools, QRect(16, 32, 32, 27));
    zendrilo::wrappedLabel(
        sheet, "Label1",
        QStringLiteral("Falls Sie ein paar Infos über Ihren Computer gezeigt haben "
                       "möchten, klicken Sie hier."),
        QRect(56, 33, 245, 26), zendrilo::Overflow::GrowsDown);
    ImageButton2 = button(sheet, "ImageButton2", QStringLiteral("Systeminfo..."),
                          QRect(247, 80, 73, 21), &TForm5::ImageButton2Click);

    zendrilo::groupFrame(sheet, "Image7", QStringLiteral("Datei-Typ hinzufügen"), QSize(327, 97),
                         QPoint(0, 112));
    zendrilo::symbolPicture(sheet, "Image4", Symbol::FileBox, QRect(16, 136, 29, 32));
    zendrilo::wrappedLabel(
        sheet, "Label2",
        QStringLiteral("Falls Sie ein Icon aus einer Datei filtern wollen, dessen "
                       "Dateiendung nicht in der Liste von \"Icon extrahieren\" "
                       "aufgeführt ist, klicken Sie hier."),
        QRect(48, 136, 255, 39), zendrilo::Overflow::GrowsDown);
    ImageButton3 = button(sheet, "ImageButton3", QStringLiteral("Datei-Typ hinzufügen"),
                          QRect(200, 184, 120, 21), &TForm5::ImageButton3Click);

    zendrilo::groupFrame(sheet, "Image8", QStringLiteral("Internet"), QSize(327, 97),
                         QPoint(0, 216));
    // The "OK"s are told apart by the lines they end.
    const auto line = [](TImageButton* button, const QLabel* label) {
        button->setAccessibleDescription(label->text());
    };
    QLabel* web = zendrilo::textLabel(sheet, "Label3", QStringLiteral("Quorvant-Webseite besuchen"),
                                      QPoint(8, 230));
    zendrilo::arrow(sheet, "Label10", QPoint(184, 227));
    ImageButton4 = button(sheet, "ImageButton4", QStringLiteral("OK"), QRect(247, 225, 73, 21),
                          &TForm5::ImageButton4Click);
    line(ImageButton4, web);
    QLabel* mail =
        zendrilo::textLabel(sheet, "Label4", QStringLiteral("E-m@il schicken"), QPoint(8, 249));
    zendrilo::arrow(sheet, "Label6", QPoint(184, 248));
    ImageButton5 = button(sheet, "ImageButton5", QStringLiteral("OK"), QRect(247, 246, 73, 21),
                          &TForm5::ImageButton5Click);
    line(ImageButton5, mail);
    QLabel* support =
        zendrilo::textLabel(sheet, "Label5", QStringLiteral("Support"), QPoint(8, 269));
    zendrilo::arrow(sheet, "Label7", QPoint(184, 268));
    ImageButton6 = button(sheet, "ImageButton6", QStringLiteral("OK"), QRect(247, 267, 73, 21),
                          &TForm5::ImageButton6Click);
    line(ImageButton6, support);

    Edit1 = zendrilo::invisibleEdit(sheet, "Edit1", "https://www.quorvant.example/",
                                    QRect(152, -16, 121, 21));
    Edit2 = zendrilo::invisibleEdit(sheet, "Edit2", "mailto:info@quorvant.example",
                                    QRect(152, -16, 121, 21));
    Edit3 = zendrilo::invisibleEdit(sheet, "Edit3", "mailto:support@quorvant.example",
                                    QRect(152, -16, 121, 21));
}

void TForm5::buildAdvancedPage() {
    QWidget* sheet = TabSheet2;
    zendrilo::groupFrame(sheet, "Image9", QStringLiteral("Taskleiste"), QSize(327, 305),
                         QPoint(0, 8));
    zendrilo::wrappedLabel(
        sheet, "Label14",
        QStringLiteral("Wenn Sie wollen, dass das Zendrilo-Symbol als Tray Icon in der "
                       "Taskleiste erscheint, klicken Sie hier. (Wird immer beim Start "
                       "minimiert)"),
        QRect(16, 32, 289, 39), zendrilo::Overflow::GrowsDown);
    zendrilo::pictureLabel(sheet, "Image2", zendrilo::trayMenuPicture(), QPoint(16, 128));
    CheckBox1 = new QCheckBox(QStringLiteral("Beim Starten immer in die Taskleiste"), sheet);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(16, 272, 193, 17);
    CheckBox1->resize(std::max(193, CheckBox1->sizeHint().width()), 17);
}

void TForm5::buildExtrasPage() {
    QWidget* sheet = TabSheet3;
    zendrilo::groupFrame(sheet, "Image10", QStringLiteral("Updates"), QSize(327, 159),
                         QPoint(0, 9));
    zendrilo::wrappedLabel(
        sheet, "Label11",
        QStringLiteral("Falls Sie nach neuen Updates für Zendrilo suchen, klicken Sie "
                       "hier. (Internetverbindung nötig)"),
        QRect(16, 40, 270, 26), zendrilo::Overflow::GrowsDown);

    Animate1 = new zendrilo::TAnimate(sheet);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->move(152, 88);
    Animate1->setFrames(zendrilo::searchAnimation(), 100);
    Animate1->setStartFrame(0);
    Animate1->setStopFrame(8);
    Animate1->hide();

    zendrilo::textLabel(sheet, "Label12", QStringLiteral("Nach Updates suchen"), QPoint(16, 141));
    QLabel* windowTextArrow = zendrilo::arrow(sheet, "Label13", QPoint(168, 140));
    QPalette palette = windowTextArrow->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText,
                         QApplication::palette().color(group, QPalette::WindowText));
    windowTextArrow->setPalette(palette);
    ImageButton8 = button(sheet, "ImageButton8", QStringLiteral("Suchen"), QRect(247, 138, 73, 21),
                          &TForm5::ImageButton8Click);

    zendrilo::groupFrame(sheet, "Image11", QStringLiteral("Hilfe"), QSize(327, 135),
                         QPoint(0, 178));
    zendrilo::symbolPicture(sheet, "Image5", zendrilo::Symbol::HelpBook, QRect(24, 200, 32, 32));
    zendrilo::wrappedLabel(
        sheet, "Label15",
        QStringLiteral("Falls Ihnen irgendwann einmal ein Fehler begegnet, und Sie nicht "
                       "wissen, was Sie tun müssen, um diesen zu beheben, klicken Sie "
                       "hier."),
        QRect(64, 200, 254, 39), zendrilo::Overflow::GrowsDown);
    ImageButton9 = button(sheet, "ImageButton9", QStringLiteral("Hilfe"), QRect(247, 282, 73, 21),
                          &TForm5::ImageButton9Click);

    Edit5 = zendrilo::invisibleEdit(sheet, "Edit5", "https://www.quorvant.example/nversion.htm",
                                    QRect(168, -40, 161, 21));
}

TImageButton* TForm5::button(QWidget* parent, const char* name, const QString& caption, QRect place,
                             void (TForm5::*handler)()) {
    const zendrilo::ButtonPictures pictures =
        zendrilo::sideButtonPictures(caption, std::nullopt, place.size());
    // No disabled picture: a disabled button goes on showing its current one.
    return zendrilo::imageButton(parent, name, place.topLeft(), pictures,
                                 [this, handler] { (this->*handler)(); });
}

void TForm5::FormCreate(const QString& trayCopy) {
    // Only the exact word counts; the box is never preset again in this run.
    CheckBox1->setChecked(zendrilo::startsInTray(trayCopy));
}

// The close steps, run by "OK" and the close box. Clearing the box removes
// only the tray value, so a stored colour scheme and line width stay. A
// refused change ends the steps here: the window stays open.
void TForm5::FormClose() {
    zendrilo::setTrayStart(settings_, CheckBox1->isChecked());
}

void TForm5::ImageButton1Click() {
    FormClose();
    closeWindow();
}

// The hand-overs store nothing: the box keeps its change until the window
// is next closed by "OK" or its close box.
void TForm5::ImageButton2Click() {
    if (wiring_.systemInfoWindow)
        handOver(wiring_.systemInfoWindow);
}

void TForm5::ImageButton3Click() {
    if (wiring_.fileTypeWindow)
        handOver(wiring_.fileTypeWindow);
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

void TForm5::ImageButton8Click() {
    updateCheck_.search();
    showUpdateCheckState();
}

void TForm5::Timer1Timer() {
    updateCheck_.firstStage();
    showUpdateCheckState();
}

void TForm5::Timer2Timer() {
    const bool finished = updateCheck_.secondStage();
    showUpdateCheckState();
    // Opened also when the window was closed meanwhile: the owner is this
    // window, hidden or not.
    if (finished)
        openTarget(Edit5);
}

void TForm5::ImageButton9Click() {
    if (wiring_.help)
        wiring_.help();
}

void TForm5::showUpdateCheckState() {
    const zendrilo::UpdateCheckLook look = zendrilo::updateCheckLook(updateCheck_.state());
    for (QWidget* control :
         std::initializer_list<QWidget*>{ImageButton9, ImageButton8, ImageButton1, PageControl1})
        control->setEnabled(look.controlsEnabled);
    Animate1->setActive(look.animationPlaying);
    Animate1->setVisible(look.animationVisible);
    if (!look.firstStageTimer)
        Timer1->stop();
    else if (!Timer1->isActive())
        Timer1->start();
    // The five seconds count from the first stage.
    if (!look.secondStageTimer)
        Timer2->stop();
    else if (!Timer2->isActive())
        Timer2->start();
}
