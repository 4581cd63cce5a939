#include "platform/desktop/filedialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <optional>

namespace zendrilo {

namespace {

FileDialogDouble& runnerSlot() {
    static FileDialogDouble runner;
    return runner;
}

// Qt would read an entry's patterns out of its text and split them at blanks.
// So Qt gets every entry as "all files", and the chosen entry's own patterns
// are applied by EntryFilter below. The description is shown alone.
QStringList qtNameFilters(const QList<FilterEntry>& entries) {
    QStringList filters;
    for (const FilterEntry& entry : entries)
        filters.append(entry.description + QStringLiteral(" (*)"));
    return filters;
}

// Lists the files that the chosen entry matches; folders always stay.
class EntryFilter : public QSortFilterProxyModel {
public:
    EntryFilter(QList<FilterEntry> entries, QObject* parent)
        : QSortFilterProxyModel(parent), entries_(std::move(entries)) {}

    void setEntry(int index) {
        entry_ = index;
        // Once per choice, not once per name listed.
        patterns_.reset();
        if (entry_ >= 0 && entry_ < entries_.size())
            patterns_.emplace(entries_.at(entry_).patterns);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || !patterns_)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        return files->isDir(index) || patterns_->matches(files->fileName(index));
    }

private:
    QList<FilterEntry> entries_;
    int entry_ = -1;
    std::optional<FilePatterns> patterns_;
};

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
        box.setOption(QFileDialog::DontConfirmOverwrite,
                      !(dialog.Options & FileDialog::OverwritePrompt));
    }
    box.setDefaultSuffix(dialog.DefaultExt);

    // The file-type box is reached by position, so that entries of the same
    // text stay apart and each shows its description exactly as written.
    auto* filter = new EntryFilter(entries, &box);
    box.setProxyModel(filter);
    QComboBox* types = nullptr;
    if (!entries.isEmpty()) {
        box.setNameFilters(qtNameFilters(entries));
        types = box.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    }
    const int first = qBound(1, dialog.FilterIndex, qMax(1, int(entries.size()))) - 1;
    filter->setEntry(entries.isEmpty() ? -1 : first);
    if (types && types->count() == entries.size()) {
        for (int i = 0; i < types->count(); ++i)
            types->setItemText(i, entries.at(i).description);
        types->setCurrentIndex(first);
        QObject::connect(types, &QComboBox::currentIndexChanged, filter, &EntryFilter::setEntry);
    } else {
        types = nullptr;
    }

    if (!dialog.FileName.isEmpty()) {
        box.setDirectory(QFileInfo(dialog.FileName).absolutePath());
        box.selectFile(QFileInfo(dialog.FileName).fileName());
    } else if (!dialog.InitialDir.isEmpty()) {
        box.setDirectory(dialog.InitialDir);
    }
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.FileName = QDir::toNativeSeparators(box.selectedFiles().first());
    if (types && types->currentIndex() >= 0)
        dialog.FilterIndex = types->currentIndex() + 1;
    return true;
}

} // namespace

QList<FilterEntry> parseFilterText(const QString& filter) {
    QList<FilterEntry> entries;
    const QStringList items = filter.split(QLatin1Char('|'));
    // A description left without its pattern at the end is still offered,
    // with no pattern, so it lists nothing.
    for (qsizetype i = 0; i < items.size(); i += 2) {
        if (items.at(i).isEmpty())
            break;
        FilterEntry entry{items.at(i), {}};
        const QString patterns = i + 1 < items.size() ? items.at(i + 1) : QString();
        for (const QString& pattern : patterns.split(QLatin1Char(';'))) {
            // Blanks after a ";" are layout; blanks inside a pattern are part of it.
            const QString trimmed = pattern.trimmed();
            if (trimmed.isEmpty())
                continue;
            // "*.*" is every file on Windows, also names without a dot.
            entry.patterns.append(trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        entries.append(entry);
    }
    return entries;
}

bool matchesFilterPattern(const QString& fileName, const QString& pattern) {
    // Greedy match with one point to come back to: the last "*" seen.
    qsizetype name = 0;
    qsizetype at = 0;
    qsizetype star = -1;
    qsizetype starName = 0;
    while (name < fileName.size()) {
        if (at < pattern.size() && pattern.at(at) == QLatin1Char('*')) {
            star = at++;
            starName = name;
        } else if (at < pattern.size() &&
                   (pattern.at(at) == QLatin1Char('?') ||
                    pattern.at(at).toCaseFolded() == fileName.at(name).toCaseFolded())) {
            ++at;
            ++name;
        } else if (star >= 0) {
            at = star + 1;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (at < pattern.size() && pattern.at(at) == QLatin1Char('*'))
        ++at;
    return at == pattern.size();
}

bool FilterEntry::matches(const QString& fileName) const {
    for (const QString& pattern : patterns)
        if (matchesFilterPattern(fileName, pattern))
            return true;
    return false;
}

namespace {

// Folded a character at a time, as matchesFilterPattern compares.
QString folded(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = text[i].toCaseFolded();
    return out;
}

bool hasWildcard(QStringView text) {
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

} // namespace

FilePatterns::FilePatterns(const QStringList& patterns) {
    QSet<QString> seen;
    for (const QString& pattern : patterns) {
        if (pattern == QLatin1String("*")) {
            any_ = true;
        } else if (!hasWildcard(pattern)) {
            names_.insert(folded(pattern));
        } else if (pattern.startsWith(QLatin1Char('*')) &&
                   !hasWildcard(QStringView(pattern).sliced(1))) {
            const QString ending = folded(QStringView(pattern).sliced(1));
            if (!endings_.contains(ending) && !endingLengths_.contains(ending.size()))
                endingLengths_.append(ending.size());
            endings_.insert(ending);
        } else {
            const QString key = folded(pattern);
            if (!seen.contains(key)) {
                seen.insert(key);
                others_.append(key);
            }
        }
    }
}

bool FilePatterns::matches(const QString& fileName) const {
    if (any_)
        return true;
    const QString name = folded(fileName);
    if (names_.contains(name))
        return true;
    for (const qsizetype length : endingLengths_) {
        if (length <= name.size() && endings_.contains(name.right(length)))
            return true;
    }
    for (const QString& pattern : others_) {
        if (matchesFilterPattern(name, pattern))
            return true;
    }
    return false;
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
