#pragma once

#include "controls/buttonpictures.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

class QLabel;
class QWidget;
class TImageButton;

namespace zendrilo {

// The pieces every window's layout is made of.

// A picture at its own size.
QLabel* pictureLabel(QWidget* parent, const char* name, const QPixmap& pixmap, QPoint at);
// A picture with words painted in it (a group's caption), which it gives
// as its name to assistive tools.
QLabel* captionedPicture(QWidget* parent, const char* name, const QPixmap& pixmap, QPoint at,
                         const QString& words);
// What a word-wrapped text does with lines that don't fit its place.
enum class Overflow { Clipped, GrowsDown };

// A word-wrapped text, top left in its place; it keeps the place's width.
QLabel* wrappedLabel(QWidget* parent, const char* name, const QString& text, QRect place,
                     Overflow overflow = Overflow::Clipped);
// A one-line text that sizes itself to its text.
QLabel* textLabel(QWidget* parent, const char* name, const QString& text, QPoint at);
// An image button showing these pictures; a click runs command through the
// handler guard.
TImageButton* imageButton(QWidget* parent, const char* name, QPoint at,
                          const ButtonPictures& pictures, std::function<void()> command);

} // namespace zendrilo
