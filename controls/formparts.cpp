/*
 * Builds labels and image buttons placed by fixed coordinates rather than by a Qt layout, so
 * position and size are settled here, once, at creation. The parent widget owns and deletes what
 * is returned; with a null parent that falls to the caller.
 */
#include "controls/formparts.h"

#include "controls/imagebutton.h"
#include "platform/desktop/errorbox.h"

#include <QLabel>
#include <algorithm>

namespace zendrilo {

QLabel* pictureLabel(QWidget* parent, const char* name, const QPixmap& pixmap, QPoint at) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(pixmap);
    label->setGeometry(QRect(at, pixmap.size()));
    return label;
}

QLabel* captionedPicture(QWidget* parent, const char* name, const QPixmap& pixmap, QPoint at,
                         const QString& words) {
    QLabel* label = pictureLabel(parent, name, pixmap, at);
    label->setAccessibleName(words);
    return label;
}

QLabel* wrappedLabel(QWidget* parent, const char* name, const QString& text, QRect place,
                     Overflow overflow) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    // The place's height is a minimum: in a place 200 by 30, text needing 45 makes the label 200
    // by 45, while text needing 15 leaves it at 30.
    if (overflow == Overflow::GrowsDown)
        label->resize(place.width(),
                      std::max(place.height(), label->heightForWidth(place.width())));
    return label;
}

QLabel* textLabel(QWidget* parent, const char* name, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(at);
    // Sizes the label for the present text only; a later setText needs another adjustSize.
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
    // Also makes this the current picture and gives the button its size; an empty one leaves the
    // constructor's 50 by 50.
    button->setBitmap(pictures.normal.toImage());
    button->setAccessibleName(pictures.caption);
    button->OnClick = [command = std::move(command)](QObject*) { guarded(command); };
    return button;
}

} // namespace zendrilo
