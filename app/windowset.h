#pragma once

#include "settings/settingsstore.h"

#include <QList>

class QWidget;
class TForm1;
class TInfo;
class TForm3;
class TForm4;
class TForm5;
class TForm6;

namespace zendrilo {

// The six windows, one instance each for the whole run, owned by whoever
// starts the run. Making the set creates the main window (its creation step
// runs inside), shows it, then creates the five secondary windows hidden, in
// their fixed order, and hands each window the partners it works with.
// Destroying the set destroys them in reverse order, the main window last.
// The set owns the run's one settings store, which outlives every window.
class WindowSet {
public:
    WindowSet();
    ~WindowSet();
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

    SettingsStore settings;
    TForm1* Form1 = nullptr;
    TInfo* Info = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;
    TForm5* Form5 = nullptr;
    TForm6* Form6 = nullptr;
    QList<QWidget*> creationOrder;

private:
    template <typename Window> Window* created(Window* window);
};

} // namespace zendrilo
