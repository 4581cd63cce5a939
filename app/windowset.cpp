#include "app/windowset.h"

#include "app/mainwindow.h"
#include "controls/cellgrid.h"
#include "dialogs/aboutwindow.h"
#include "dialogs/optionswindow.h"
#include "dialogs/systeminfowindow.h"
#include "icons/filetypewindow.h"
#include "settings/gridlinewindow.h"

#include <QLabel>

namespace zendrilo {

WindowSet& windows() {
    static WindowSet set;
    return set;
}

namespace {
template <typename Window> Window* created(Window* window) {
    windows().creationOrder.append(window);
    return window;
}
} // namespace

void createWindows() {
    WindowSet& set = windows();
    set.Form1 = created(new TForm1);
    // The main window's layout marks it visible: it shows before the others exist.
    set.Form1->show();
    set.Info = created(new TInfo(set.Form1));
    set.Form3 = created(new TForm3(set.Form1));
    set.Form4 = created(new TForm4(set.Form1, &set.Form1->OpenDialog1));
    TForm1* main = set.Form1;
    set.Form5 = created(new TForm5(main, {main->Labelreg->text(), set.Form3, set.Form4,
                                          [main] { main->ImageButton7Click(); }}));
    set.Form6 = created(
        new TForm6(main, [grid = main->StringGrid1](int width) { grid->setGridLineWidth(width); }));
    set.Info->setPartners(set.Form3, set.Form5);
}

void destroyWindows() {
    WindowSet& set = windows();
    while (!set.creationOrder.isEmpty())
        delete set.creationOrder.takeLast();
    set = WindowSet{};
}

} // namespace zendrilo
