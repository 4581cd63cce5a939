#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace zendrilo {

// One entry of a filter text "desc|pattern|desc|pattern|...".
struct FilterEntry {
    QString description;
    QStringList patterns; // as the file name patterns of the file system, "*.*" as "*"
};

// Splits a filter text into its entries. The list ends at the first empty
// description; ";" separates several patterns of one entry.
QList<FilterEntry> parseFilterText(const QString& filter);

// The open and save dialogs with the settings and memory of the common
// dialogs: the last confirmed file and filter are offered again.
class FileDialog {
public:
    enum class Kind { Open, Save };
    enum Option {
        HideReadOnly = 0x1,
        FileMustExist = 0x2,
        OverwritePrompt = 0x4,
        PathMustExist = 0x8,
    };

    explicit FileDialog(Kind kind) : kind(kind) {}

    Kind kind;
    QString Title;
    QString Filter;
    QString DefaultExt;
    QString InitialDir;
    QString FileName;
    int FilterIndex = 1; // counted from 1, as the common dialogs do
    int Options = 0;

    // Shows the dialog modally over owner. True when the user confirmed a
    // file; FileName and FilterIndex then hold the choice. A cancel changes
    // nothing.
    bool Execute(QWidget* owner);
};

// Tests put a stand-in in place of the modal dialog. It gets the dialog as
// it would open and sets FileName and FilterIndex itself when it confirms.
// An empty function restores the real dialog.
using FileDialogDouble = std::function<bool(FileDialog& dialog)>;
void setFileDialogDouble(FileDialogDouble runner);

} // namespace zendrilo
