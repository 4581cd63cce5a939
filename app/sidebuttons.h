#pragma once

#include "resources/artwork.h"

#include <QList>

namespace zendrilo {

// What each side button of the main window shows, in the layout's order.
struct SideButtonFace {
    const char* name; // ImageButton1 ...
    ButtonFace face;
};
const QList<SideButtonFace>& sideButtonFaces();

// The face of the named button. A name missing from the table is a
// programming error and stops the program, in every build.
const ButtonFace& sideButtonFace(const char* name);

// Only the faces, for the help document's pictures.
QList<ButtonFace> sideButtonFaceList();

} // namespace zendrilo
