#pragma once

#include <QMainWindow>

class QLabel;

// The main window.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up copies, read once and never refreshed during a run. Empty
    // text means the value is not set.
    QLabel* Labeldesktop;
    QLabel* Labelfarbe;
    QLabel* Labelreg;
    QLabel* Label4;

    // Quit: closing the main window ends the program.
    void Quit();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
};
