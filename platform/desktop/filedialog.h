#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace zendrilo {

// One entry of a filter text "desc|pattern|desc|pattern|...".
struct FilterEntry {
    QString description;
    // As typed, blanks inside included, "*.*" as "*". Empty: no file matches.
    QStringList patterns;

    // Whether the dialog lists a file of this name while the entry is chosen:
    // "*" any run of characters, "?" one character, the rest literal, case
    // ignored as the file system of the common dialogs does.
    bool matches(const QString& fileName) const;
};

// Splits a filter text into its entries. The list ends at the first empty
// description or at the end of the text, so a last description without its
// pattern is an entry with no pattern; ";" separates several patterns of one
// entry.
QList<FilterEntry> parseFilterText(const QString& filter);

// Whether a file name matches one pattern, with the rules of matches().
bool matchesFilterPattern(const QString& fileName, const QString& pattern);

// An entry's patterns made ready once for the many names of a folder, with
// the answers of FilterEntry::matches. "*", plain names and "*<end of name>"
// (nearly every real pattern) cost a hash lookup however many are typed;
// only patterns with wildcards elsewhere are tried one by one, each once.
class FilePatterns {
public:
    explicit FilePatterns(const QStringList& patterns);
    bool matches(const QString& fileName) const;

private:
    bool any_ = false;
    QSet<QString> names_;   // case folded
    QSet<QString> endings_; // case folded, what follows the leading "*"
    QList<qsizetype> endingLengths_;
    QStringList others_;
};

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
    // The entry offered first, counted from 1 as the common dialogs do. It is
    // a position, not a text: two entries of the same text stay apart.
    int FilterIndex = 1;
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
