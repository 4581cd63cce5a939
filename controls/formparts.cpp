#include "controls/formparts.h"

#include "controls/imagebutton.h"
#include "platform/errorbox.h"

#include <QLabel>

namespace zendrilo {

QLabel* pictureLabel(QWidget* parent, const char* name, const QPixmap& pixmap, QPoint at) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(pixmap);
    label->setGeometry(QRect(at, pixmap.size()));
    return label;
}

QLabel* textLabel(QWidget* parent, const char* name, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(at);
    label->adjustSize();
    return label;
}

TImageButton* imageButton(QWidget* parent, const char* name, QPoint at,
                          const ButtonPictures& pictures, std::function<void()> command) {
    auto* button = new TImageButton(parent);
    button->setObjectName(QLatin1String(name));
    button->move(at);
    button->setBitmapOver(pictures.over.toImage());
    button->setBitmapDown(pictures.down.toImage());
    button->setBitmapUp(pictures.up.toImage());
    button->setBitmap(pictures.normal.toImage());
    button->OnClick = [command = std::move(command)](QObject*) { guarded(command); };
    return button;
}

} // namespace zendrilo
