#pragma once

#include "resources/artwork.h"

#include <QList>
#include <QString>

namespace zendrilo {

// The German help document as a real file that a browser can open. An
// installed copy (share/zendrilo/hilfe beside the program's bin folder) is
// used as it is; otherwise the copy in the program's resources is written,
// with its pictures, to $XDG_CACHE_HOME/zendrilo/hilfe (a private temporary
// folder if that fails) and rewritten only where it differs. Returns the HTML file's path; should
// writing fail, the path is still returned and opening it fails quietly,
// as opening a missing help file would. buttons are the faces of the side
// buttons that the document pictures.
QString helpDocumentPath(const QList<ButtonFace>& buttons);

// Writes the document with its pictures into folder, as installing it does.
bool writeHelpFolder(const QString& folder, const QList<ButtonFace>& buttons);

// Where an installed document is looked for, relative to the program.
QString installedHelpDocument();

} // namespace zendrilo
