#include "app/windowset.h"

#include "app/mainwindow.h"
#include "controls/cellgrid.h"
#include "dialogs/aboutwindow.h"
#include "dialogs/optionswindow.h"
#include "dialogs/systeminfowindow.h"
#include "icons/filetypewindow.h"
#include "icons/gridlinewindow.h"

#include <QLabel>

namespace zendrilo {

template <typename Window> Window* WindowSet::created(Window* window) {
    creationOrder.append(window);
    return window;
}

WindowSet::WindowSet() {
    Form1 = created(new TForm1(settings));
    // The main window's layout marks it visible: it shows before the others exist.
    Form1->show();
    // A window manager gives a new main window the keyboard; without one
    // nothing does, and its shortcuts wait for a first click.
    Form1->activateWindow();
    Info = created(new TInfo(Form1));
    Form3 = created(new TForm3(Form1));
    Form4 = created(new TForm4(Form1, &Form1->OpenDialog1));
    TForm1* main = Form1;
    Form5 = created(new TForm5(main, settings, {main->Labelreg->text(), Form3, Form4, [main] {
                                                    main->ImageButton7Click();
                                                }}));
    Form6 = created(new TForm6(
        main, settings, [grid = main->StringGrid1](int width) { grid->setGridLineWidth(width); }));
    Info->setPartners(Form3, Form5);
    Form1->setPartners({Info, Form3, Form4, Form5, Form6});
}

WindowSet::~WindowSet() {
    while (!creationOrder.isEmpty())
        delete creationOrder.takeLast();
}

} // namespace zendrilo
