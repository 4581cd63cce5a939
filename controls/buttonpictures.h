#pragma once

#include <QPixmap>

namespace zendrilo {

// The pictures an image button shows: at rest, under the pointer, pressed,
// and released.
struct ButtonPictures {
    QPixmap normal, over, down, up;
};

} // namespace zendrilo
