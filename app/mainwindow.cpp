/*
 * Builds the main window and ties its commands to the parts that carry them out. Side buttons,
 * menu items and shortcuts lead to the same TForm1 handlers, which pass the work to partner
 * windows, the grid helpers or the extraction queue. The constructor makes widgets, then menus,
 * then timers, and ends with FormCreate, which fills what was made before it. The partner windows
 * come later through setPartners, so the tray and grid-line start steps wait on timers for the
 * event loop. Files from the dialog, a drop or the command line meet in extractFile, whose queue
 * puts icons into the grid as they are found.
 */
#include "app/mainwindow.h"

#include "app/clock.h"
#include "app/sidebuttons.h"
#include "controls/cellgrid.h"
#include "controls/formparts.h"
#include "controls/iconimage.h"
#include "controls/imagebutton.h"
#include "controls/menuskin.h"
#include "controls/secondarywindow.h"
#include "controls/windowlook.h"
#include "dialogs/optionswindow.h"
#include "engine/caption.h"
#include "engine/extractionrun.h"
#include "icons/extractionqueue.h"
#include "icons/gridcommands.h"
#include "icons/gridlinewindow.h"
#include "icons/iconexchange.h"
#include "icons/icongrid.h"
#include "icons/iconobject.h"
#include "platform/desktop/desktopfolder.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/shellopen.h"
#include "platform/desktop/timers.h"
#include "resources/artwork.h"
#include "resources/help.h"
#include "settings/gridlook.h"
#include "settings/settings.h"
#include "tray/traymenu.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QThread>
#include <QTimer>

using zendrilo::guarded;

namespace {

// The label serves as a named store for a text. It is hidden explicitly, so showing the parent
// later doesn't bring it up, and the parent owns it.
QLabel* invisibleLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->hide();
    return label;
}

// A menu item whose handler runs inside the error guard.
template <typename Handler>
QAction* item(QMenu* menu, const char* name, const QString& caption,
              std::optional<zendrilo::Symbol> glyph, Handler handler,
              const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    // Without a glyph the entry gets no icon at all, as with "&Optionen ...".
    if (glyph)
        action->setIcon(zendrilo::menuGlyph(*glyph));
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // The handler is captured by value, because the action fires long after this call has
    // returned. Clicks and shortcuts both arrive as triggered, so they take the same guarded path.
    // With the menu as context object the connection ends when the menu does.
    QObject::connect(action, &QAction::triggered, menu, [handler] { guarded(handler); });
    return action;
}

// A plain check item: Qt toggles a checkable action before it reports the
// click, so the mark is put back and the handler sees it as it was and sets
// every mark itself.
template <typename Handler>
QAction* checkItem(QMenu* menu, const char* name, const QString& caption, Handler handler) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    // A click on an unmarked item arrives with checked = true; setChecked(false) undoes that, and
    // the handler then decides which marks to set. setChecked reports toggled but not triggered,
    // so this slot doesn't call itself.
    QObject::connect(action, &QAction::triggered, menu, [action, handler](bool checked) {
        action->setChecked(!checked);
        guarded(handler);
    });
    return action;
}

QMenu* submenu(QMenu* parent, const char* name, const QString& caption, zendrilo::Symbol glyph) {
    QMenu* menu = parent->addMenu(zendrilo::menuGlyph(glyph), caption);
    // The name goes to the entry in the parent menu, in line with item() and checkItem(), which
    // name actions too. The QMenu itself stays unnamed.
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

// Captions and patterns alternate, separated by a bar, so an added file type needs both halves.
// The text is read as UTF-8 when it is given to OpenDialog1.
const char* const openFilter =
    "Anwendungen (*.exe)|*.exe|Progr.-Bibliothek (*.dll)|*.dll|SYS-Dateien (*.sys)|*.sys|"
    "24-Bit-Bitmap (*.bmp)|*.bmp|GIF-Bild (*.gif)|*.gif|JPG-Bild (*.jpg)|*.jpg|"
    "Icon-Dateien (*.ico)|*.ico|Icon-Bibliothek (*.icl)|*.icl|Alle Dateien|*.*";

} // namespace

// The partners are still null while this runs, so nothing called directly from here may use one.
// The handlers connected here reach them later, by way of this.
TForm1::TForm1(zendrilo::SettingsStore& settings, QWidget* parent)
    : QMainWindow(parent), settings_(settings) {
    setObjectName(QStringLiteral("Form1"));
    auto* client = new QWidget(this);
    // Has to come before buildLayout(), which fetches the widget back through centralWidget() and
    // puts the elements on it.
    setCentralWidget(client);
    zendrilo::applyWindowLook(this, QStringLiteral("Quorvant - Zendrilo"), QSize(742, 499),
                              zendrilo::TitleButtons::MinimiseAndClose);

    setWindowIcon(zendrilo::windowIcon());
    buildLayout();

    Labeldesktop = invisibleLabel(client, "Labeldesktop");
    Labelfarbe = invisibleLabel(client, "Labelfarbe");
    Labelreg = invisibleLabel(client, "Labelreg");
    Label4 = invisibleLabel(client, "Label4");

    // buildMenus() creates PopupMenu8 and PopupMenu9 empty, and buildGridLookMenus() fills them.
    // The other way round, the second step would use pointers not yet set. The skins come after
    // both, because Gitterfarbe1 doesn't exist before the second step.
    buildMenus();
    buildGridLookMenus();
    zendrilo::applyMenuSkin(menuBar());
    for (QMenu* menu : {PopupMenu2, PopupMenu8, PopupMenu9})
        zendrilo::applyMenuSkin(menu);
    zendrilo::applyMenuSkin(Gitterfarbe1);

    OpenDialog1.Title = QStringLiteral("Icon extrahieren");
    OpenDialog1.Filter = QString::fromUtf8(openFilter);
    OpenDialog1.DefaultExt = QStringLiteral("ICO");
    OpenDialog1.Options = zendrilo::FileDialog::HideReadOnly | zendrilo::FileDialog::FileMustExist;
    SaveDialog1.Title = QStringLiteral("Icon speichern");
    SaveDialog1.Filter = QStringLiteral("Icon-Dateien (*.ico)|*.ico");
    SaveDialog1.DefaultExt = QStringLiteral("ICO");
    SaveDialog1.Options = zendrilo::FileDialog::OverwritePrompt |
                          zendrilo::FileDialog::HideReadOnly | zendrilo::FileDialog::PathMustExist;

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(clockInterval);
    // The clock's zero point is the creation of the window, not its first showing: a window first
    // shown three seconds from here gets the real time at once.
    sinceStart_.start();
    // Started and stopped as the window shows and hides.
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });

    // The tray menu gets Quit() as its callback, so ending from there takes the same path as
    // Beenden1Click().
    Tray = new zendrilo::TrayMenu(this, [this] { Quit(); });
    // The tray start step, once the loop runs.
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(zendrilo::timerInterval(1));
    connect(Timer2, &QTimer::timeout, this, [this] { guarded([this] { Timer2Timer(); }); });
    // Starting it this early is fine: a QTimer can't time out until events are processed, and by
    // then FormCreate() has filled Labelreg for the step.
    Timer2->start();

    // The grid-line start step, once the message loop runs.
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(zendrilo::timerInterval(1));
    connect(Timer3, &QTimer::timeout, this, [this] { guarded([this] { Timer3Timer(); }); });
    // The delay until events are processed gives the creator time to call setPartners(). Run
    // directly from here, the step would find no gridLineWidth and do nothing.
    Timer3->start();

    // The popup opens on the release of a right click anywhere in the window.
    qApp->installEventFilter(this);

    // Files from a file manager; icons out to other programs.
    setAcceptDrops(true);
    // The cell is captured by value in the inner lambda, so the guarded call works on the one the
    // grid reported.
    StringGrid1->OnStartDrag = [this](zendrilo::CellGrid&, int column, int row) {
        guarded([this, column, row] { startIconDrag(column, row); });
    };
    // None of the menus built here has a copy entry that could carry the key, so it gets a
    // shortcut of its own.
    auto* copy = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this);
    connect(copy, &QShortcut::activated, this, [this] { guarded([this] { copyIcon(); }); });

    // Comes last because it writes to the labels, both dialogs, the grid and the scheme items made
    // above.
    guarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
    // The files handed out by drag and copy go with the run.
    offers.reset();
    // Taken off while the members still exist, since eventFilter() may call Quit() or open
    // PopupMenu2.
    qApp->removeEventFilter(this);
    FormDestroy();
}

// Copies the pointers and takes no ownership, so the windows must stay alive as long as commands
// can reach them. Call it before the user can give a command: the click handlers use the pointers
// unchecked, and Timer3Timer() alone tests the one it needs.
void TForm1::setPartners(const zendrilo::MainWindowPartners& partners) {
    partners_ = partners;
}

// One source for the text that buildLayout() shows first and that the side buttons put back. It
// names F1, so it has to change together with the shortcut of Hilfestarten1.
QString TForm1::restingStatusText() {
    return QStringLiteral("Drücken Sie F1, um die Hilfe aufzurufen.");
}

// Every element at its place, created bottom to top so that each lies over
// the ones before it; the grid comes last and lies over all.
void TForm1::buildLayout() {
    using zendrilo::sidebarPanel;
    // Positions count from the central widget's corner, which lies below the menu bar, not from
    // the window's corner as in popupAtWindowOffset().
    QWidget* client = centralWidget();
    zendrilo::pictureLabel(client, "Image2", zendrilo::headerStrip(), QPoint(0, 0));
    zendrilo::pictureLabel(client, "Image4", zendrilo::sidebarBackground(), QPoint(0, 40));
    // The three panels share x = 8 and are stacked with gaps of 7: the first ends at 32 + 177 =
    // 209 and the next starts at 216; that one ends at 393 and the last starts at 400. It ends at
    // 466, above the footer at 476. In width, 8 + 153 = 161 stays left of the separator at 162. A
    // changed size or position shifts this whole chain.
    zendrilo::captionedPicture(client, "Image7",
                               sidebarPanel(QStringLiteral("Konfigurationen"), QSize(153, 177)),
                               QPoint(8, 32), QStringLiteral("Konfigurationen"));
    Image1 = zendrilo::pictureLabel(client, "Image1", zendrilo::smallLogo(), QPoint(717, 7));
    Image1->setToolTip(QStringLiteral("Direkthilfe"));
    zendrilo::pictureLabel(client, "Image3", zendrilo::separatorStrip(), QPoint(162, 40));
    // The last argument is restFirst. The four buttons that pass true open a file dialog or a
    // popup menu; the others pass false and leave the resting text to the release of the button.
    ImageButton1 = sideButton("ImageButton1", {16, 4}, QStringLiteral("Icon extrahieren"),
                              QStringLiteral("Extrahiert ein Icon aus einer Datei."),
                              &TForm1::Extrahieren1Click, true);
    ImageButton2 = sideButton("ImageButton2", {16, 64}, QStringLiteral("Farbeinstellungen"),
                              QStringLiteral("Ruft das Farbeinstellungen-Menü auf."),
                              &TForm1::ImageButton2Click, true);
    ImageButton3 = sideButton("ImageButton3", {16, 96}, QStringLiteral("Trennlinien"),
                              QStringLiteral("Ruft das Trennlinien-Menü auf."),
                              &TForm1::ImageButton3Click, true);
    zendrilo::pictureLabel(client, "Image5", zendrilo::footerStrip(), QPoint(0, 476));
    Labelzeit =
        zendrilo::textLabel(client, "Labelzeit", QStringLiteral("00:00:00 Uhr"), QPoint(648, 481));
    ImageButton4 = sideButton("ImageButton4", {158, 4}, QStringLiteral("Icon speichern"),
                              QStringLiteral("Speichert ein extrahiertes Icon."),
                              &TForm1::Iconspeichern1Click, true);
    Label1 = zendrilo::textLabel(client, "Label1", restingStatusText(), QPoint(8, 481));
    ImageButton5 = sideButton(
        "ImageButton5", {298, 4}, QStringLiteral("Einen neuen Datei-Typ hinzufügen"),
        QStringLiteral("Fügt einen neuen Datei-Typ in die List von \"Icon extrahieren\" ein."),
        &TForm1::DateiTyphinzufgen1Click, false);
    ImageButton6 = sideButton("ImageButton6", {456, 4}, QStringLiteral("Info"),
                              QStringLiteral("Ruft das Info auf."), &TForm1::Info2Click, false);
    ImageButton7 =
        sideButton("ImageButton7", {593, 4}, QStringLiteral("Hilfe"),
                   QStringLiteral("Ruft die Hilfe auf."), &TForm1::ImageButton7Click, false);
    zendrilo::captionedPicture(client, "Image6",
                               sidebarPanel(QStringLiteral("Internet"), QSize(153, 177)),
                               QPoint(8, 216), QStringLiteral("Internet"));
    ImageButton8 =
        sideButton("ImageButton8", {16, 312}, QStringLiteral("E-mail an den Support schicken"),
                   QStringLiteral("Schickt eine E-mail an den Support."),
                   &TForm1::EmailandenSupportschicken1Click, false);
    ImageButton9 = sideButton(
        "ImageButton9", {16, 248}, QStringLiteral("Quorvant-Webseite"),
        QStringLiteral("Öffnet die Quorvant-Webseite auf (Internet-Verbindung erforderlich)."),
        &TForm1::QuorvantWebseitebesuchen1Click, false);
    ImageButton10 = sideButton(
        "ImageButton10", {16, 280}, QStringLiteral("E-mail an Quorvant schicken"),
        QStringLiteral("Schickt eine E-mail an Quorvant."), &TForm1::Emailschicken1Click, false);
    zendrilo::captionedPicture(client, "Image8",
                               sidebarPanel(QStringLiteral("Beenden"), QSize(153, 66)),
                               QPoint(8, 400), QStringLiteral("Beenden"));
    ImageButton12 = sideButton("ImageButton12", {16, 424}, QStringLiteral("Zendrilo beenden"),
                               QStringLiteral("Beendet Zendrilo."), &TForm1::Beenden1Click, false);
    StringGrid1 = zendrilo::createStringGrid1(client);
    // Not shown, but where the focus starts a screen reader needs a word.
    StringGrid1->setAccessibleName(QStringLiteral("Icons"));
    StringGrid1->setFocus();
}

// A side button: its pictures, hint and place; a left press explains it in
// the status line and the release restores the resting text wherever the
// pointer is. Some commands put the resting text back before they run.
TImageButton* TForm1::sideButton(const char* name, QPoint at, const QString& hint,
                                 const QString& statusText, void (TForm1::*command)(),
                                 bool restFirst) {
    // The name does double duty: it looks up the face here and is handed to imageButton() below. A
    // new button therefore needs a name that sideButtonFace() knows.
    const zendrilo::ButtonFace& face = zendrilo::sideButtonFace(name);
    const zendrilo::ButtonPictures pictures =
        zendrilo::sideButtonPictures(face.caption, face.symbol, face.size);

    auto* button = zendrilo::imageButton(centralWidget(), name, at, pictures, {});
    button->setToolTip(hint);
    button->setShowHint(true);

    // The text is captured by value, because the handler is called long after the caller's string
    // is gone.
    button->OnMouseDown = [this, statusText](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                             int) { showStatus(statusText); };
    button->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        showStatus(restingStatusText());
    };
    // The command is a pointer to a member and is called on this window inside the guard.
    // Resetting the text first matters for commands that wait for a dialog: if the click is
    // reported before the release, the explanation would otherwise stand in the status line until
    // the dialog closes.
    button->OnClick = [this, command, restFirst](QObject*) {
        guarded([this, command, restFirst] {
            if (restFirst)
                showStatus(restingStatusText());
            (this->*command)();
        });
    };
    return button;
}

void TForm1::showStatus(const QString& text) {
    Label1->setText(text);
    // The label sits in no layout, so setText() alone keeps the old size and would cut off a
    // longer text.
    Label1->adjustSize();
}

// Popup items call the same handlers as the bar's items, so a changed command needs no change
// here. The shortcuts sit on the bar's items alone, which leaves one owner for each key sequence.
void TForm1::buildMenus() {
    using zendrilo::Symbol;
    const std::optional<Symbol> noGlyph;
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* datei = bar->addMenu(QStringLiteral("&Datei"));
    QMenu* extract = submenu(datei, "Iconextrahieren1", QStringLiteral("Icon &extrahieren"),
                             Symbol::CurvedArrow);
    item(
        extract, "Extrahieren1", QStringLiteral("&Extrahieren ..."), Symbol::CurvedArrow,
        [this] { Extrahieren1Click(); }, QKeySequence(Qt::CTRL | Qt::Key_O));
    item(
        extract, "DateiTyphinzufgen1", QStringLiteral("&Datei-Typ hinzufügen ..."),
        Symbol::FileCard, [this] { DateiTyphinzufgen1Click(); },
        QKeySequence(Qt::CTRL | Qt::Key_D));
    item(
        datei, "Iconspeichern1", QStringLiteral("Icon &speichern ..."), Symbol::Floppy,
        [this] { Iconspeichern1Click(); }, QKeySequence(Qt::CTRL | Qt::Key_S));
    datei->addSeparator();
    item(datei, "Beenden1", QStringLiteral("&Beenden"), Symbol::PowerOff,
         [this] { Beenden1Click(); });

    QMenu* extras = bar->addMenu(QStringLiteral("E&xtras"));
    item(
        extras, "Optionen1", QStringLiteral("&Optionen ..."), noGlyph, [this] { Optionen1Click(); },
        QKeySequence(Qt::Key_F2));
    extras->addSeparator();
    item(extras, "QuorvantWebseitebesuchen1", QStringLiteral("Quorvant-&Webseite besuchen"),
         Symbol::BrowserGlobe, [this] { QuorvantWebseitebesuchen1Click(); });
    item(extras, "Emailschicken1", QStringLiteral("&E-mail schicken"), Symbol::Envelope,
         [this] { Emailschicken1Click(); });
    item(extras, "EmailandenSupportschicken1", QStringLiteral("E-mail an den &Support schicken"),
         Symbol::ShieldGlobe, [this] { EmailandenSupportschicken1Click(); });

    QMenu* help = bar->addMenu(QStringLiteral("&?"));
    item(
        help, "Hilfestarten1", QStringLiteral("&Hilfe starten"), Symbol::QuestionMark,
        [this] { ImageButton7Click(); }, QKeySequence(Qt::Key_F1));
    item(help, "Systeminfo1", QStringLiteral("&Systeminfo ..."), Symbol::SystemCard,
         [this] { Systeminfo1Click(); });
    help->addSeparator();
    item(help, "Info1", QStringLiteral("In&fo ..."), Symbol::Logo, [this] { Info2Click(); });

    // Opened by eventFilter(), not by a button. Its items repeat commands of the bar under
    // different object names, such as Iconspeichern2 for Iconspeichern1, so a search by name still
    // finds a single item.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QMenu* popupExtract = submenu(PopupMenu2, "Iconextrahieren2",
                                  QStringLiteral("Icon &extrahieren"), Symbol::CurvedArrow);
    item(popupExtract, "Iconextrahieren3", QStringLiteral("&Extrahieren ..."), Symbol::CurvedArrow,
         [this] { Extrahieren1Click(); });
    item(popupExtract, "DateiTyphinzufgen2", QStringLiteral("&Datei-Typ hinzufügen ..."),
         Symbol::FileCard, [this] { DateiTyphinzufgen1Click(); });
    item(PopupMenu2, "Iconspeichern2", QStringLiteral("Icon &speichern ..."), Symbol::Floppy,
         [this] { Iconspeichern1Click(); });
    PopupMenu2->addSeparator();
    item(PopupMenu2, "Optionen2", QStringLiteral("&Optionen ..."), noGlyph,
         [this] { Optionen1Click(); });
    PopupMenu2->addSeparator();
    item(PopupMenu2, "Hilfe1", QStringLiteral("&Hilfe"), Symbol::QuestionMark,
         [this] { ImageButton7Click(); });
    item(PopupMenu2, "Info3", QStringLiteral("In&fo ..."), Symbol::Logo, [this] { Info2Click(); });

    PopupMenu8 = new QMenu(this);
    PopupMenu8->setObjectName(QStringLiteral("PopupMenu8"));
    PopupMenu9 = new QMenu(this);
    PopupMenu9->setObjectName(QStringLiteral("PopupMenu9"));
}

// A read that fails ends the step: what comes after it keeps the defaults.
void TForm1::FormCreate() {
    // The order decides what a failure costs. If reading the tray word throws, for example,
    // Labelfarbe is already filled, but Labelreg stays empty, the dialogs get no start folder and
    // no scheme is applied.
    Labelfarbe->setText(zendrilo::colourScheme(settings_));
    Labelreg->setText(zendrilo::trayStart(settings_));
    Labeldesktop->setText(zendrilo::desktopFolder());
    OpenDialog1.InitialDir = Labeldesktop->text();
    SaveDialog1.InitialDir = Labeldesktop->text();
    // Nothing is written here: the stored word stays as it is, even when it
    // names no scheme.
    if (const std::optional<std::size_t> scheme = zendrilo::schemeToRestore(Labelfarbe->text()))
        zendrilo::applyScheme(*StringGrid1, schemeItems, *scheme);
}

void TForm1::FormDestroy() {
    Tray->removeIcon();
}

void TForm1::Timer1Timer() {
    // From now on showEvent() sets the time at once and no longer waits for the rest of the first
    // second.
    clockTicked_ = true;
    // After a first tick shortened to the rest of the first second.
    if (Timer1->interval() != clockInterval)
        Timer1->setInterval(clockInterval);
    // The time is read on each tick, not counted up, so late or missed ticks don't add up to a
    // wrong clock.
    Labelzeit->setText(zendrilo::clockText(QLocale::system(), QTime::currentTime()));
    Labelzeit->adjustSize();
}

void TForm1::showEvent(QShowEvent* event) {
    // Hidden or minimised, the clock doesn't wake the program. Shown, it is
    // where a clock running since start would be: "00:00:00 Uhr" until one
    // second after start, then the time, set at once on showing.
    const qint64 untilFirstTick = clockInterval - sinceStart_.elapsed();
    // Shown 300 ms after start, 1000 - 300 = 700 is left and the first tick comes after 700 ms;
    // Timer1Timer() then puts the interval back to 1000. Shown after 2500 ms the rest is -1500, so
    // the other branch runs. A window hidden and shown again within the first second gets a newly
    // computed, shorter rest.
    if (!clockTicked_ && untilFirstTick > 0) {
        Timer1->start(int(untilFirstTick));
    } else {
        guarded([this] { Timer1Timer(); });
        Timer1->start(clockInterval);
    }
    QMainWindow::showEvent(event);
}

void TForm1::hideEvent(QHideEvent* event) {
    // clockTicked_ stays as it is, so once a tick has happened, the next showing brings the time
    // up to date immediately.
    Timer1->stop();
    QMainWindow::hideEvent(event);
}

void TForm1::Timer2Timer() {
    // Once per run, whatever the step does.
    Timer2->stop();
    // The word is the one FormCreate() put into the label; it is empty if that step ended before
    // reaching it.
    Tray->startStep(Labelreg->text());
}

void TForm1::Extrahieren1Click() {
    // A cancelled dialog ends the command with the grid and the queue untouched.
    if (!OpenDialog1.Execute(this))
        return;
    // The dialog gives a QString, so the file system's bytes are derived from the name. In
    // extractFiles() it is the other way round.
    extractFile(OpenDialog1.FileName, QFile::encodeName(OpenDialog1.FileName));
}

void TForm1::extractFiles(const QList<QByteArray>& nativePaths) {
    // A file name on Linux can be any bytes and may not survive decoding and encoding again. So
    // the original bytes go along for the file access, and the decoded name serves for display.
    for (const QByteArray& path : nativePaths)
        extractFile(QFile::decodeName(path), path);
}

void TForm1::extractFile(const QString& name, const QByteArray& nativePath) {
    // Made with the first file and then kept, so its callbacks are set up once.
    if (!extraction) {
        extraction = std::make_unique<zendrilo::ExtractionQueue>(
            [this](const QString& file, const QByteArray& path, zendrilo::ExtractionRun& run,
                   quint16 index, zendrilo::Icon icon) {
                // Runs for an icon the queue delivers, possibly long after extractFile() has
                // returned, so it works on members and its own arguments. placedIcons goes on
                // counting from file to file, which makes a second file's icons follow the
                // first's. denseIcon() is given run and index, not icon, so it doesn't matter in
                // which order the arguments are evaluated although icon is moved from.
                zendrilo::placeIcon(
                    *StringGrid1, placedIcons,
                    QString::fromStdString(zendrilo::iconCaption(file.toStdString(), index)),
                    std::move(icon), {path, index}, zendrilo::denseIcon(*StringGrid1, run, index));
            });
        extraction->paceRepaintsOf(StringGrid1);
        // The one sign of work: a busy cursor over the window.
        extraction->OnRunningChanged = [this](bool running) {
            // Set on this window, not as an override for the whole application, so the other
            // windows keep their own cursors.
            if (running)
                setCursor(Qt::BusyCursor);
            else
                unsetCursor();
        };
    }
    // The same queue serves later files too: one added during a running extraction waits for its
    // turn.
    extraction->add(name, nativePath);
}

bool TForm1::extracting() const {
    // Before the first file there is no queue, which counts as not extracting.
    return extraction && extraction->running();
}

// The one test behind drag enter, move and drop, so a drop can't be judged by other rules than the
// drag before it. An empty list means refuse. A non-null source() marks a drag that began in this
// program, such as one from startIconDrag().
QList<QByteArray> TForm1::filesToTake(const QDropEvent& event) const {
    // Nothing while a secondary window has the input, nothing of our own
    // drags, and only as a copy: a file manager must never move a file here.
    if (zendrilo::SecondaryWindow::mainWindowBlocked(this) || event.source() ||
        !(event.possibleActions() & Qt::CopyAction) || !event.mimeData())
        return {};
    return zendrilo::droppedFiles(*event.mimeData());
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // A QDragEnterEvent is also a QDragMoveEvent, so both are answered alike. Qt sends a widget no
    // move events for a drag it refused on entering.
    dragMoveEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (filesToTake(*event).isEmpty()) {
        event->ignore();
        return;
    }
    // The source may have proposed a move. The action is set to copy before accept(), because
    // accepting alone would agree to whatever was proposed.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TForm1::dropEvent(QDropEvent* event) {
    // Taken out of the event now: the event and its data are gone by the time the queued call
    // runs, so the lambda carries its own copy of the list.
    const QList<QByteArray> files = filesToTake(*event);
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // After the drop is answered, so the file manager isn't kept waiting.
    QMetaObject::invokeMethod(
        this, [this, files] { guarded([this, &files] { extractFiles(files); }); },
        Qt::QueuedConnection);
}

zendrilo::OfferFolder& TForm1::offerFolder() {
    // The returned reference stays valid until the destructor resets offers. Drag and copy share
    // the one folder.
    if (!offers)
        offers = std::make_unique<zendrilo::OfferFolder>();
    return *offers;
}

void TForm1::startIconDrag(int column, int row) {
    const auto* object = StringGrid1->object<zendrilo::IconObject>(column, row);
    // A cell without an icon starts no drag, and no offer folder is made for it.
    if (!object)
        return;
    std::unique_ptr<QMimeData> data = zendrilo::iconMimeData(
        *object, StringGrid1->text(column, row), offerFolder(), zendrilo::OfferFolder::Use::Drag);
    auto* drag = new QDrag(StringGrid1);
    // QDrag takes ownership of the data, hence release().
    drag->setMimeData(data.release());
    const zendrilo::Icon& icon = object->icon();
    // An icon without a colour image is dragged without a picture of its own. Otherwise the
    // pointer holds it by the middle, at (16, 16) for a 32 x 32 icon.
    if (icon.hasColour()) {
        drag->setPixmap(QPixmap::fromImage(zendrilo::imageView(icon.colour)));
        drag->setHotSpot(QPoint(icon.width() / 2, icon.height() / 2));
    }
    // Waits until the drag is over while events go on being handled, so the grid may change
    // meanwhile; object and icon are not used after it. Offering copy alone keeps the target from
    // asking for a move.
    drag->exec(Qt::CopyAction);
}

void TForm1::copyIcon() {
    const int column = StringGrid1->currentColumn();
    const int row = StringGrid1->currentRow();
    const auto* object = StringGrid1->object<zendrilo::IconObject>(column, row);
    if (!object)
        return;
    // The clipboard takes ownership of the data, hence release(). Another program may paste much
    // later, which is why the offer folder is kept as a member and not dropped at the end of this
    // call.
    QGuiApplication::clipboard()->setMimeData(
        zendrilo::iconMimeData(*object, StringGrid1->text(column, row), offerFolder(),
                               zendrilo::OfferFolder::Use::Copy)
            .release());
}

void TForm1::Iconspeichern1Click() {
    // The cell chosen now: an extraction going on moves the current cell on
    // while the dialog is open.
    const int column = StringGrid1->currentColumn();
    const int row = StringGrid1->currentRow();
    if (!SaveDialog1.Execute(this))
        return;
    // Looked up after the dialog, not before: the position is fixed above, but the cell's object
    // could have been replaced while the dialog was open, leaving an old pointer dangling. An
    // empty cell is therefore reported once a file name has been chosen.
    auto* object = StringGrid1->object<zendrilo::IconObject>(column, row);
    if (!object) {
        zendrilo::showNoticeBox(
            QStringLiteral("Die gewählte Zelle enthält kein Icon. Es wurde nichts gespeichert."));
        return;
    }
    object->save(SaveDialog1.FileName);
}

void TForm1::DateiTyphinzufgen1Click() {
    partners_.fileTypes->openWindow();
}
void TForm1::Beenden1Click() {
    Quit();
}
void TForm1::Optionen1Click() {
    partners_.options->openWindow();
}
void TForm1::QuorvantWebseitebesuchen1Click() {
    // The web and mail commands call the options window's button handlers directly, so each link
    // is kept in one place. The window isn't opened from here for that.
    partners_.options->ImageButton4Click();
}
void TForm1::Emailschicken1Click() {
    partners_.options->ImageButton5Click();
}
void TForm1::EmailandenSupportschicken1Click() {
    partners_.options->ImageButton6Click();
}
void TForm1::Systeminfo1Click() {
    partners_.systemInfo->openWindow();
}
void TForm1::Info2Click() {
    partners_.about->openWindow();
}

void TForm1::ImageButton7Click() {
    // The help document installed with the program, with this window as owner.
    zendrilo::ShellExecute(this, QStringLiteral("open"), help.path(zendrilo::sideButtonFaceList()),
                           QString(), QString(), zendrilo::SW_SHOW);
}

void TForm1::ImageButton2Click() {
    popupAtWindowOffset(PopupMenu8, 141, 114);
}
void TForm1::ImageButton3Click() {
    popupAtWindowOffset(PopupMenu9, 110, 146);
}

void TForm1::buildGridLookMenus() {
    Gitterfarbe1 = PopupMenu8->addMenu(QStringLiteral("&Gitterfarbe"));
    Gitterfarbe1->setObjectName(QStringLiteral("Gitterfarbe1"));
    Gitterfarbe1->menuAction()->setObjectName(QStringLiteral("Gitterfarbe1"));
    // Runs parallel to gridSchemes: entry i belongs to scheme i, and the handler passes the same
    // number to chooseScheme(), so Grau1Click at place 2 passes 2. A scheme added or moved has to
    // be changed in gridSchemes, in this list, in the handlers' numbers and in the size of
    // schemeItems.
    void (TForm1::*const handlers[])() = {
        &TForm1::Wei1Click,  &TForm1::Schwarz1Click, &TForm1::Grau1Click, &TForm1::Rot1Click,
        &TForm1::Gelb1Click, &TForm1::Blau1Click,    &TForm1::Grn1Click,  &TForm1::Violett1Click};
    for (std::size_t i = 0; i < zendrilo::gridSchemes.size(); ++i) {
        const zendrilo::GridScheme& scheme = zendrilo::gridSchemes[i];
        // The member pointer is copied into the lambda, because the handlers array is gone when
        // this function returns.
        schemeItems[i] = checkItem(Gitterfarbe1, scheme.item, QString::fromUtf8(scheme.caption),
                                   [this, handler = handlers[i]] { (this->*handler)(); });
    }

    Ja1 = checkItem(PopupMenu9, "Ja1", QStringLiteral("&Ja"), [this] { Ja1Click(); });
    Nein1 = checkItem(PopupMenu9, "Nein1", QStringLiteral("&Nein"), [this] { Nein1Click(); });
    // The marks begin as for a grid without lines; the start step in Timer3Timer() comes later and
    // gets both items.
    Nein1->setChecked(true);
    Breite1 = item(PopupMenu9, "Breite1", QStringLiteral("&Breite"), std::nullopt,
                   [this] { Breite1Click(); });
}

// Unlike applyScheme() in FormCreate(), this call is given the settings as well, so the choice can
// be stored. The number is the place in gridSchemes and schemeItems; the handlers below differ in
// nothing else.
void TForm1::Wei1Click() {
    zendrilo::chooseScheme(settings_, *StringGrid1, schemeItems, 0);
}
void TForm1::Schwarz1Click() {
    zendrilo::chooseScheme(settings_, *StringGrid1, schemeItems, 1);
}
void TForm1::Grau1Click() {
    zendrilo::chooseScheme(settings_, *StringGrid1, schemeItems, 2);
}
void TForm1::Rot1Click() {
    zendrilo::chooseScheme(settings_, *StringGrid1, schemeItems, 3);
}
void TForm1::Gelb1Click() {
    zendrilo::chooseScheme(settings_, *StringGrid1, schemeItems, 4);
}
void TForm1::Blau1Click() {
    zendrilo::chooseScheme(settings_, *StringGrid1, schemeItems, 5);
}
void TForm1::Grn1Click() {
    zendrilo::chooseScheme(settings_, *StringGrid1, schemeItems, 6);
}
void TForm1::Violett1Click() {
    zendrilo::chooseScheme(settings_, *StringGrid1, schemeItems, 7);
}

// Put together anew for each use, because gridLineWidth arrives with setPartners(): a bundle made
// in the constructor would keep a null pointer. The values must stand in the order of the struct's
// fields.
zendrilo::GridLineControls TForm1::gridLineControls() const {
    return {&settings_, StringGrid1, Ja1, Nein1, Breite1, partners_.gridLineWidth};
}

// checkItem() has already put the clicked mark back, so the marks of Ja1 and Nein1 are left to the
// call, which gets both items in the bundle.
void TForm1::Ja1Click() {
    zendrilo::switchGridLinesOn(gridLineControls());
}

void TForm1::Nein1Click() {
    zendrilo::switchGridLinesOff(gridLineControls());
}

void TForm1::Breite1Click() {
    partners_.gridLineWidth->openWindow();
}

// Kept apart from FormCreate() because it needs a partner window, and those aren't known while the
// constructor runs.
void TForm1::Timer3Timer() {
    // Once, also when a step below fails or shows a message box, whose own
    // loop would otherwise let the timer fire again.
    Timer3->stop();
    if (!partners_.gridLineWidth) // a main window made without its window set
        return;
    zendrilo::restoreGridLines(gridLineControls(), *Label4);
}

// With the window's outer corner at (200, 100), the offsets 141 and 114 open the colour menu at
// (341, 214). The offsets include the title bar and menu bar, while the button positions in
// buildLayout() don't, so moving a button means adjusting its offsets too. popup() returns at
// once; the chosen item reports through its own connection.
void TForm1::popupAtWindowOffset(QMenu* menu, int dx, int dy) {
    // Measured from the window's outer top-left corner, so the menu keeps its
    // place next to its button wherever the window is.
    menu->popup(frameGeometry().topLeft() + QPoint(dx, dy));
}

void TForm1::Quit() {
    // close() calls closeEvent() before it returns, so the flag is needed just for that time. The
    // rollback clears it even if an exception passes through, and a later click on the close box
    // is tested against open secondary windows again.
    const QScopedValueRollback<bool> ending(quitting, true);
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // While a secondary window is open the main window takes no input, its
    // close box included; Quit() ends the program even then.
    if (!quitting && zendrilo::SecondaryWindow::mainWindowBlocked(this)) {
        event->ignore();
        return;
    }
    // No confirmation. The loop ends here and now, without Qt closing the
    // other windows first: an open secondary window's closing work doesn't run.
    // Outside a running loop there is nothing to end, and exit() would make
    // every later loop return at once.
    event->accept();
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

// Installed on the application, so it sees events for objects of other windows too; the cheap test
// of the type comes before the casts. Returning true keeps an event from its receiver, false lets
// it pass.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::Quit && watched == qApp) {
        // The session ends (the user logs out) or something asked the
        // application to quit: that is a quit, open secondary window or not.
        Quit();
        // Quit() has already ended the loop, so Qt's own handling of the event, which would close
        // the windows one by one, is held back.
        return true;
    }
    if (type != QEvent::MouseButtonRelease && type != QEvent::ContextMenu)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // An open menu, a dialog and a secondary window are windows of their own, so window() differs
    // from this and they keep their right clicks. Mouse events also pass through a QWindow before
    // they reach the widget; the failed cast drops that one, so a click doesn't open the menu
    // twice.
    if (!widget || widget->window() != this || qobject_cast<QMenuBar*>(widget) ||
        zendrilo::SecondaryWindow::mainWindowBlocked(this))
        return false;
    if (type == QEvent::ContextMenu) {
        // A mouse context request is answered on the release instead.
        auto* request = static_cast<QContextMenuEvent*>(event);
        if (request->reason() == QContextMenuEvent::Mouse)
            return true;
        // What remains are requests such as the menu key, which have no button release to wait
        // for.
        PopupMenu2->popup(request->globalPos());
        return true;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Releases of other buttons have to pass, or the side buttons and the grid would miss the end
    // of their clicks.
    if (mouse->button() != Qt::RightButton)
        return false;
    PopupMenu2->popup(mouse->globalPosition().toPoint());
    return true;
}
