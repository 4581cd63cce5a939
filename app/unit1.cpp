/*
 * Builds the main window and routes what the user does in it. The constructor makes the labels,
 * menus, file dialogs and clock timer, then runs FormCreate, which relies on them being there.
 * Menu items of the bar and of the popup share the same handlers, and several of these pass the
 * work on to other windows through the common window set. A filter on the whole application opens
 * the popup on right clicks, and closing the window ends the message loop.
 */
#include "app/unit1.h"

#include "app/clock.h"
#include "app/unit2.h"
#include "app/unit3.h"
#include "app/unit4.h"
#include "app/unit5.h"
#include "app/windowlook.h"
#include "app/windowset.h"
#include "platform/desktopfolder.h"
#include "platform/errorbox.h"
#include "platform/shellopen.h"
#include "resources/artwork.h"
#include "resources/help.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

using zendrilo::guarded;

namespace {

// A label that is never placed because it only holds text: FormCreate keeps the desktop folder in
// one and reads it back for the dialogs. The parent owns it.
QLabel* invisibleLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->hide();
    return label;
}

// No layout manages the footer, so the label is placed by hand and must be fitted to its text, or
// it would keep a default size and could cut the text off.
QLabel* footerLabel(QWidget* parent, const char* name, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(at);
    label->adjustSize();
    return label;
}

// A menu item whose handler runs inside the error guard.
template <typename Handler>
QAction* item(QMenu* menu, const char* name, const QString& caption,
              std::optional<zendrilo::Symbol> glyph, Handler handler,
              const QKeySequence& shortcut = {}) {
    // The menu owns the action. Without a glyph the item has no icon, and an empty shortcut means
    // no key.
    QAction* action = menu->addAction(caption);
    if (glyph)
        action->setIcon(zendrilo::menuGlyph(*glyph));
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // The handler is copied into the connection, so it may be a temporary. With the menu as
    // context, the connection ends when the menu is destroyed.
    QObject::connect(action, &QAction::triggered, menu, [handler] { guarded(handler); });
    return action;
}

// The name goes to the entry that opens the submenu, not to the submenu itself, so a search by
// object name finds a QAction.
QMenu* submenu(QMenu* parent, const char* name, const QString& caption, zendrilo::Symbol glyph) {
    QMenu* menu = parent->addMenu(zendrilo::menuGlyph(glyph), caption);
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

// Captions and patterns alternate, parted by a bar, so a new type needs both parts and neither may
// contain a bar: "GIF-Bild (*.gif)" is the caption, "*.gif" its pattern.
const char* const openFilter =
    "Anwendungen (*.exe)|*.exe|Progr.-Bibliothek (*.dll)|*.dll|SYS-Dateien (*.sys)|*.sys|"
    "24-Bit-Bitmap (*.bmp)|*.bmp|GIF-Bild (*.gif)|*.gif|JPG-Bild (*.jpg)|*.jpg|"
    "Icon-Dateien (*.ico)|*.ico|Icon-Bibliothek (*.icl)|*.icl|Alle Dateien|*.*";

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    auto* client = new QWidget(this);
    setCentralWidget(client);
    zendrilo::applyWindowLook(this, QStringLiteral("Quorvant - Zendrilo"), QSize(742, 499),
                              zendrilo::TitleButtons::MinimiseAndClose);

    Label1 = footerLabel(client, "Label1", restingStatusText(), QPoint(8, 481));
    // Zeros stand here until the timer first fires, about a second after the start.
    Labelzeit = footerLabel(client, "Labelzeit", QStringLiteral("00:00:00 Uhr"), QPoint(648, 481));

    // These must exist before FormCreate runs at the end of the constructor, since it writes to
    // Labeldesktop.
    Labeldesktop = invisibleLabel(client, "Labeldesktop");
    Labelfarbe = invisibleLabel(client, "Labelfarbe");
    Labelreg = invisibleLabel(client, "Labelreg");
    Label4 = invisibleLabel(client, "Label4");

    buildMenus();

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
    Timer1->setInterval(1000);
    // The guard keeps an exception in the clock handler from reaching the event loop.
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
    Timer1->start();

    // The popup opens on the release of a right click anywhere in the window.
    qApp->installEventFilter(this);

    // Last, when the labels and dialogs it fills are ready. An exception in it ends at the guard,
    // so the window is still made, though the dialogs may then lack their start folder.
    guarded([this] { FormCreate(); });
}

// The filter goes first, so that no event reaches eventFilter while the window is being taken
// apart.
TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    FormDestroy();
}

QString TForm1::restingStatusText() {
    return QStringLiteral("Drücken Sie F1, um die Hilfe aufzurufen.");
}

// Builds the menu bar and then the popup, whose items repeat many of the bar's under names of
// their own. The keys are given only to the bar's items. In captions the ampersand marks the
// access key: "E&xtras" opens with Alt+X.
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
    // The resting status text promises F1, so the two have to change together.
    item(
        help, "Hilfestarten1", QStringLiteral("&Hilfe starten"), Symbol::QuestionMark,
        [this] { ImageButton7Click(); }, QKeySequence(Qt::Key_F1));
    item(help, "Systeminfo1", QStringLiteral("&Systeminfo ..."), Symbol::SystemCard,
         [this] { Systeminfo1Click(); });
    help->addSeparator();
    item(help, "Info1", QStringLiteral("In&fo ..."), Symbol::Logo, [this] { Info2Click(); });

    // Opened by eventFilter, not tied to a button. The window owns it, so the handlers that
    // capture the window do not outlive it.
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

    // ImageButton2Click and ImageButton3Click open these two without testing for null, so they
    // have to be made here.
    PopupMenu8 = new QMenu(this);
    PopupMenu8->setObjectName(QStringLiteral("PopupMenu8"));
    PopupMenu9 = new QMenu(this);
    PopupMenu9->setObjectName(QStringLiteral("PopupMenu9"));
}

// Makes the desktop folder the start folder of both dialogs, by way of the hidden label.
void TForm1::FormCreate() {
    Labeldesktop->setText(zendrilo::desktopFolder());
    OpenDialog1.InitialDir = Labeldesktop->text();
    SaveDialog1.InitialDir = Labeldesktop->text();
}

void TForm1::FormDestroy() {}

// Reads the time afresh on each tick, so late ticks do not add up to a wrong clock. The label is
// fitted again because the new text may be wider than the last.
void TForm1::Timer1Timer() {
    Labelzeit->setText(zendrilo::clockText(QLocale::system(), QTime::currentTime()));
    Labelzeit->adjustSize();
}

void TForm1::Extrahieren1Click() {}

void TForm1::Iconspeichern1Click() {}

// The window set is asked at the click and not in the constructor, as the other windows need not
// exist yet while this one is being made.
void TForm1::DateiTyphinzufgen1Click() {
    zendrilo::windows().Form4->openWindow();
}
void TForm1::Beenden1Click() {
    Quit();
}
void TForm1::Optionen1Click() {
    zendrilo::windows().Form5->openWindow();
}
// This and the two handlers below run the button handlers of Form5 without opening it here. The
// numbers are those of Form5's own buttons, not of this window's side buttons, where ImageButton4
// is "Speichern".
void TForm1::QuorvantWebseitebesuchen1Click() {
    zendrilo::windows().Form5->ImageButton4Click();
}
void TForm1::Emailschicken1Click() {
    zendrilo::windows().Form5->ImageButton5Click();
}
void TForm1::EmailandenSupportschicken1Click() {
    zendrilo::windows().Form5->ImageButton6Click();
}
void TForm1::Systeminfo1Click() {
    zendrilo::windows().Form3->openWindow();
}
void TForm1::Info2Click() {
    zendrilo::windows().Info->openWindow();
}

// Both help items call this, so a change here reaches the F1 key and the popup alike.
void TForm1::ImageButton7Click() {
    // The help document installed with the program, with this window as owner.
    zendrilo::ShellExecute(this, QStringLiteral("open"), zendrilo::helpDocumentPath(), QString(),
                           QString(), zendrilo::SW_SHOW);
}

// With the window's outer corner at (200, 100) on the screen, the menu opens at (341, 214). The
// offsets include the title bar and frame, so they differ from the button's place in the client
// area.
void TForm1::ImageButton2Click() {
    popupAtWindowOffset(PopupMenu8, 141, 114);
}
void TForm1::ImageButton3Click() {
    popupAtWindowOffset(PopupMenu9, 110, 146);
}

// Returns at once with the menu still open; the chosen item's handler runs later from the event
// loop.
void TForm1::popupAtWindowOffset(QMenu* menu, int dx, int dy) {
    // Measured from the window's outer top-left corner, so the menu keeps its
    // place next to its button wherever the window is.
    menu->popup(frameGeometry().topLeft() + QPoint(dx, dy));
}

// Only asks the window to close; closeEvent then ends the program, so "Beenden" and the title
// bar's close button take the same way.
void TForm1::Quit() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // No confirmation: closing the main window always ends the message loop,
    // also while a secondary window is open.
    event->accept();
    // Needed because the application does not quit with its last window: without this call the
    // loop would run on after the window has gone.
    QCoreApplication::quit();
}

// Sees the events of the whole application, so it drops all but two types at once. True swallows
// the event, false lets it go on to its target.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::ContextMenu)
        return false;
    // The same click also passes through Qt's native window object, which is not a widget;
    // skipping it keeps one click from being handled twice. Secondary windows and open menus are
    // windows of their own and fail the second test, and the menu bar and a disabled main window
    // get no popup either.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || qobject_cast<QMenuBar*>(widget) || !isEnabled())
        return false;
    if (type == QEvent::ContextMenu) {
        // A mouse context request is answered on the release instead.
        auto* request = static_cast<QContextMenuEvent*>(event);
        // Swallowed, so the widget under the mouse cannot answer the same right click with a
        // context menu of its own.
        if (request->reason() == QContextMenuEvent::Mouse)
            return true;
        // Other requests, such as the keyboard's menu key, have no button release to wait for and
        // open the popup at the place they carry.
        PopupMenu2->popup(request->globalPos());
        return true;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton)
        return false;
    // The popup wants screen coordinates, and the event's position is fractional, so it is rounded
    // to whole pixels.
    PopupMenu2->popup(mouse->globalPosition().toPoint());
    return true;
}
