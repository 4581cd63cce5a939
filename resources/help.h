#pragma once

#include "resources/artwork.h"

#include <QList>
#include <QString>
#include <memory>

class QTemporaryDir;

namespace zendrilo {

// The German help document as a real file that a browser can open, held by
// whoever opens help. An installed copy (share/zendrilo/hilfe beside the
// program's bin folder) is used as it is; otherwise the copy in the program's
// resources is written, with its pictures, to $XDG_CACHE_HOME/zendrilo/hilfe
// (a private temporary folder if that fails, removed with this object) and
// rewritten only where it differs.
class HelpDocument {
public:
    HelpDocument();
    ~HelpDocument();
    HelpDocument(const HelpDocument&) = delete;
    HelpDocument& operator=(const HelpDocument&) = delete;

    // The HTML file's path; should writing fail, the path is still returned
    // and opening it fails quietly, as opening a missing help file would.
    // buttons are the faces of the side buttons that the document pictures.
    QString path(const QList<ButtonFace>& buttons);

private:
    // Where the document was written last; written again once it is gone.
    QString written_;
    std::unique_ptr<QTemporaryDir> fallback_;
};

// Writes the document with its pictures into folder, as installing it does.
bool writeHelpFolder(const QString& folder, const QList<ButtonFace>& buttons);

// Where an installed document is looked for, relative to the program.
QString installedHelpDocument();

} // namespace zendrilo
