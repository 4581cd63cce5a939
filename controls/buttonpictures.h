#pragma once

#include <QPixmap>
#include <QString>

namespace zendrilo {

// The pictures an image button shows: at rest, under the pointer, pressed,
// and released.
struct ButtonPictures {
    QPixmap normal, over, down, up;
    // What they say, for those who can't see them.
    QString caption;
};

} // namespace zendrilo
