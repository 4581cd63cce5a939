#pragma once

#include "controls/secondarywindow.h"
#include "dialogs/updatecheck.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTimer;
class TImageButton;

namespace zendrilo {

class SettingsStore;

class TAnimate;

// What the options window needs of the other windows, handed in by whoever
// creates the window set.
struct OptionsWiring {
    // The main window's start-up copy of the tray setting.
    QString trayCopy;
    // Where "Systeminfo..." and "Datei-Typ hinzufügen" hand over to.
    SecondaryWindow* systemInfoWindow = nullptr;
    SecondaryWindow* fileTypeWindow = nullptr;
    // The main window's help command.
    std::function<void()> help;
};

} // namespace zendrilo

// The options window. It holds the link targets, so the link commands live
// here whichever window they are chosen in.
class TForm5 : public zendrilo::SecondaryWindow {
    Q_OBJECT
public:
    // Leaving the window stores the tray choice in settings.
    TForm5(QWidget* mainWindow, zendrilo::SettingsStore& settings,
           zendrilo::OptionsWiring wiring = {});

    QTabWidget* PageControl1;
    QWidget* TabSheet1;         // "Standard"
    QWidget* TabSheet2;         // "Erweitert"
    QWidget* TabSheet3;         // "Extras"
    TImageButton* ImageButton1; // "OK"
    TImageButton* ImageButton2; // "Systeminfo..."
    TImageButton* ImageButton3; // "Datei-Typ hinzufügen"
    TImageButton* ImageButton4; // web site
    TImageButton* ImageButton5; // info mail
    TImageButton* ImageButton6; // support mail
    TImageButton* ImageButton8; // "Suchen"
    TImageButton* ImageButton9; // "Hilfe"
    QCheckBox* CheckBox1;       // start in the notification area
    zendrilo::TAnimate* Animate1;
    QTimer* Timer1; // first stage of the update check
    QTimer* Timer2; // second stage, five seconds later

    // Invisible fixed targets: web site, info mail, support mail, new version.
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit5;

    void ImageButton1Click();
    void ImageButton2Click();
    void ImageButton3Click();
    void ImageButton4Click(); // web site
    void ImageButton5Click(); // info mail
    void ImageButton6Click(); // support mail
    void ImageButton8Click();
    void ImageButton9Click();
    void Timer1Timer();
    void Timer2Timer();

    zendrilo::UpdateCheckState updateCheckState() const { return updateCheck_.state(); }

protected:
    void FormClose() override;

private:
    void FormCreate(const QString& trayCopy);
    void buildStandardPage();
    void buildAdvancedPage();
    void buildExtrasPage();
    TImageButton* button(QWidget* parent, const char* name, const QString& caption, QRect place,
                         void (TForm5::*handler)());
    void showUpdateCheckState();
    void openTarget(const QLineEdit* edit);

    zendrilo::SettingsStore& settings_;
    zendrilo::OptionsWiring wiring_;
    zendrilo::UpdateCheck updateCheck_;
};
