#include "platform/filedialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace zendrilo {

namespace {

FileDialogDouble& runnerSlot() {
    static FileDialogDouble runner;
    return runner;
}

// Qt reads an entry's patterns from the last parentheses of its text; the
// description is shown alone (HideNameFilterDetails strips them again).
QStringList qtNameFilters(const QList<FilterEntry>& entries) {
    // One string per entry, in the same order, so position 0 here is FilterIndex 1. An entry
    // "Text" with two patterns becomes "Text (*.txt *.md)".
    QStringList filters;
    for (const FilterEntry& entry : entries)
        filters.append(entry.description + QStringLiteral(" (") +
                       entry.patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    return filters;
}

// The save dialog refuses a name whose folder does not exist, before it
// returns, as the common dialog does.
class QtFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    bool pathMustExist = false;

    void accept() override {
        const QStringList files = selectedFiles();
        if (pathMustExist && !files.isEmpty()) {
            const QFileInfo info(files.first());
            // A folder passes, since accepting one in Qt's dialog may just open it. For
            // /home/a/new/x.txt without the folder "new", returning before the base accept() keeps
            // the dialog open for another try.
            if (!info.isDir() && !info.absoluteDir().exists()) {
                QMessageBox::warning(
                    this, windowTitle(),
                    QStringLiteral("%1\nDer Pfad existiert nicht.\nÜberprüfen Sie den Pfad.")
                        .arg(QDir::toNativeSeparators(info.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

bool runQtDialog(FileDialog& dialog, QWidget* owner) {
    const QList<FilterEntry> entries = parseFilterText(dialog.Filter);
    const QStringList filters = qtNameFilters(entries);

    QtFileDialog box(owner, dialog.Title);
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setOption(QFileDialog::HideNameFilterDetails);
    box.pathMustExist = dialog.Options & FileDialog::PathMustExist;
    if (dialog.kind == FileDialog::Kind::Open) {
        box.setAcceptMode(QFileDialog::AcceptOpen);
        box.setFileMode(dialog.Options & FileDialog::FileMustExist ? QFileDialog::ExistingFile
                                                                   : QFileDialog::AnyFile);
    } else {
        box.setAcceptMode(QFileDialog::AcceptSave);
        box.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting by default and the option turns that off, hence the negation.
        box.setOption(QFileDialog::DontConfirmOverwrite,
                      !(dialog.Options & FileDialog::OverwritePrompt));
    }
    box.setDefaultSuffix(dialog.DefaultExt);
    if (!filters.isEmpty()) {
        box.setNameFilters(filters);
        // An index out of range is pulled to the nearest entry: with three filters, 0 selects the
        // first and 7 the third.
        box.selectNameFilter(filters.value(qBound(1, dialog.FilterIndex, int(filters.size())) - 1));
    }
    // A remembered file wins over InitialDir, which counts only while FileName is empty.
    if (!dialog.FileName.isEmpty()) {
        box.setDirectory(QFileInfo(dialog.FileName).absolutePath());
        box.selectFile(QFileInfo(dialog.FileName).fileName());
    } else if (!dialog.InitialDir.isEmpty()) {
        box.setDirectory(dialog.InitialDir);
    }
    // Nothing in dialog has been written up to here, so a cancel leaves its old choice intact.
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.FileName = QDir::toNativeSeparators(box.selectedFiles().first());
    const qsizetype chosen = filters.indexOf(box.selectedNameFilter());
    if (chosen >= 0)
        dialog.FilterIndex = int(chosen) + 1;
    return true;
}

} // namespace

QList<FilterEntry> parseFilterText(const QString& filter) {
    QList<FilterEntry> entries;
    const QStringList items = filter.split(QLatin1Char('|'));
    // Items are taken in pairs, and a last description without a pattern is dropped:
    // "Text|*.txt|All" gives one entry.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        if (items.at(i).isEmpty())
            break;
        FilterEntry entry{items.at(i), {}};
        for (const QString& pattern : items.at(i + 1).split(QLatin1Char(';'))) {
            const QString trimmed = pattern.trimmed();
            if (trimmed.isEmpty())
                continue;
            // "*.*" is every file on Windows, also names without a dot.
            entry.patterns.append(trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        // Added even when no pattern was left, so later entries keep their FilterIndex.
        entries.append(entry);
    }
    return entries;
}

bool FileDialog::Execute(QWidget* owner) {
    if (const FileDialogDouble& runner = runnerSlot())
        return runner(*this);
    return runQtDialog(*this, owner);
}

void setFileDialogDouble(FileDialogDouble runner) {
    runnerSlot() = std::move(runner);
}

} // namespace zendrilo
