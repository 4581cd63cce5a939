#pragma once

#include "platform/desktop/filedialog.h"
#include "resources/help.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class TForm5;
class TForm6;
class TImageButton;
namespace zendrilo {
class CellGrid;
class ExtractionQueue;
class OfferFolder;
class SecondaryWindow;
class SettingsStore;
class TrayMenu;
struct GridLineControls;

// The windows the main window opens and hands commands to, given by whoever
// creates the window set once they all exist.
struct MainWindowPartners {
    SecondaryWindow* about = nullptr;      // "Info ..."
    SecondaryWindow* systemInfo = nullptr; // "Systeminfo ..."
    SecondaryWindow* fileTypes = nullptr;  // "Datei-Typ hinzufügen ..."
    TForm5* options = nullptr;             // also holds the web and mail links
    TForm6* gridLineWidth = nullptr;       // "&Breite" and the start step's width
};

} // namespace zendrilo

// The main window.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The settings are read at creation and written by the grid commands.
    explicit TForm1(zendrilo::SettingsStore& settings, QWidget* parent = nullptr);
    ~TForm1() override;

    void setPartners(const zendrilo::MainWindowPartners& partners);

    // Start-up copies, read once and never refreshed during a run. Empty
    // text means the value is not set.
    QLabel* Labeldesktop;
    QLabel* Labelfarbe;
    QLabel* Labelreg;
    QLabel* Label4;

    QLabel* Image1; // small logo, "Direkthilfe"
    TImageButton* ImageButton1;
    TImageButton* ImageButton2;
    TImageButton* ImageButton3;
    TImageButton* ImageButton4;
    TImageButton* ImageButton5;
    TImageButton* ImageButton6;
    TImageButton* ImageButton7;
    TImageButton* ImageButton8;
    TImageButton* ImageButton9;
    TImageButton* ImageButton10;
    TImageButton* ImageButton12;
    zendrilo::CellGrid* StringGrid1;

    QLabel* Label1;    // status line
    QLabel* Labelzeit; // clock
    QTimer* Timer1;    // clock tick
    QTimer* Timer2;    // tray start, once

    QMenu* PopupMenu2; // the window's own popup menu
    QMenu* PopupMenu8; // colour schemes
    QMenu* PopupMenu9; // grid lines

    // The notification-area icon and its menu PopupMenu6.
    zendrilo::TrayMenu* Tray;

    QMenu* Gitterfarbe1;                   // the schemes, in the order of gridSchemes
    std::array<QAction*, 8> schemeItems{}; // Wei1 ... Violett1
    QAction* Ja1;
    QAction* Nein1;
    QAction* Breite1;
    QTimer* Timer3; // grid-line start step, once

    zendrilo::FileDialog OpenDialog1{zendrilo::FileDialog::Kind::Open};
    zendrilo::FileDialog SaveDialog1{zendrilo::FileDialog::Kind::Save};

    // Commands, each written once; every other entry point calls one of these.
    void Extrahieren1Click();
    void DateiTyphinzufgen1Click();
    void Iconspeichern1Click();
    void Beenden1Click();
    void Optionen1Click();
    void QuorvantWebseitebesuchen1Click();
    void Emailschicken1Click();
    void EmailandenSupportschicken1Click();
    void ImageButton7Click(); // help
    void Systeminfo1Click();
    void Info2Click();
    void ImageButton2Click(); // colour menu
    void ImageButton3Click(); // grid-line menu

    void Wei1Click();
    void Schwarz1Click();
    void Grau1Click();
    void Rot1Click();
    void Gelb1Click();
    void Blau1Click();
    void Grn1Click();
    void Violett1Click();
    void Ja1Click();
    void Nein1Click();
    void Breite1Click();

    // Quit: closes the main window and ends the message loop, also while a
    // secondary window is open (whose closing work then doesn't run). The
    // tray menu's "Beenden" and the end of the session come here.
    void Quit();

    static QString restingStatusText();

    // Files from the command line or a drop, as the file system's bytes:
    // each is extracted in turn as a choice in the open dialog would be,
    // while the dialog keeps the file and type it remembers.
    void extractFiles(const QList<QByteArray>& nativePaths);
    // Whether extractions are still going on: they run in slices from the
    // event loop, after whatever was queued before them.
    bool extracting() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildLayout();
    void buildMenus();
    void showStatus(const QString& text);
    TImageButton* sideButton(const char* name, QPoint at, const QString& hint,
                             const QString& statusText, void (TForm1::*command)(), bool restFirst);
    void FormCreate();
    void FormDestroy();
    void Timer1Timer();
    void Timer2Timer();
    void popupAtWindowOffset(QMenu* menu, int dx, int dy);
    void buildGridLookMenus();
    zendrilo::GridLineControls gridLineControls() const;
    void Timer3Timer();
    void extractFile(const QString& name, const QByteArray& nativePath);
    QList<QByteArray> filesToTake(const QDropEvent& event) const;
    zendrilo::OfferFolder& offerFolder();
    void startIconDrag(int column, int row);
    void copyIcon();

    static constexpr int clockInterval = 1000;
    // The clock's first tick is due one second after this.
    QElapsedTimer sinceStart_;
    bool clockTicked_ = false;
    // Icons placed in StringGrid1 since start. Never reset: every extraction
    // appends after what is shown.
    qint32 placedIcons = 0;
    // Set while Quit() closes the window, which then closes whatever is open.
    bool quitting = false;
    std::unique_ptr<zendrilo::ExtractionQueue> extraction;
    // Made on the first drag or copy, so a plain start writes nothing.
    std::unique_ptr<zendrilo::OfferFolder> offers;
    zendrilo::HelpDocument help;
    zendrilo::SettingsStore& settings_;
    zendrilo::MainWindowPartners partners_;
};
