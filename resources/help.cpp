#include "resources/help.h"

#include "controls/iconimage.h"
#include "platform/io/error.h"
#include "platform/io/filewrite.h"
#include "resources/artwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace zendrilo {

namespace {

const QString resourceFolder = QStringLiteral(":/zendrilo/help");
const QString documentName = QStringLiteral("hilfe.html");

// Writes only when the content differs, so an open browser tab is not
// disturbed and a read-only copy that is already right is no failure.
bool writeIfChanged(const QString& path, const QByteArray& bytes) {
    QFile existing(path);
    // Comparing sizes first spares reading a file whose length already differs.
    if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() &&
        existing.readAll() == bytes)
        return true;
    // The reading handle is let go before the file is written anew.
    existing.close();
    try {
        writeFileAtomically(path, bytes);
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

QByteArray pngBytes(const QImage& image) {
    return pngFile(image).value_or(QByteArray());
}

// "Neuer Dat.-Typ" -> "neuer-dat-typ": the picture names the document uses.
QString pictureName(const QString& caption) {
    // A whole run of other characters becomes one hyphen, so ".-" in "neuer dat.-typ" gives a
    // single "-". Umlauts count as other characters too: "grün" becomes "gr-n".
    static const QRegularExpression nonWord(QStringLiteral("[^a-z0-9]+"));
    QString name = caption.toLower().replace(nonWord, QStringLiteral("-"));
    // A caption ending in dots would otherwise leave a hyphen before ".png". A leading hyphen
    // stays.
    while (name.endsWith(u'-'))
        name.chop(1);
    return name;
}

// The pictures the document shows ("bilder/x.png" -> "x.png"); others are
// not written, so nothing unused is installed.
QSet<QString> picturesShown() {
    QFile document(resourceFolder + u'/' + documentName);
    if (!document.open(QIODevice::ReadOnly))
        return {};
    // The name may hold no slash, so only pictures directly inside bilder are found.
    static const QRegularExpression source(QStringLiteral("src=\"bilder/([^\"/]+)\""));
    QSet<QString> names;
    for (const QRegularExpressionMatch& match :
         source.globalMatch(QString::fromUtf8(document.readAll())))
        names.insert(match.captured(1));
    return names;
}

} // namespace

bool writeHelpFolder(const QString& folder, const QList<ButtonFace>& buttons) {
    const QDir dir(folder);
    // Creates the folder itself as well, with any missing parents.
    if (!dir.mkpath(QStringLiteral("bilder")))
        return false;
    bool ok = true;
    QDirIterator files(resourceFolder, QDir::Files);
    while (files.hasNext()) {
        const QString source = files.next();
        QFile file(source);
        // ok stands last so that an earlier failure does not short-circuit the write: the
        // remaining files are still written, and the result is false if one of them failed.
        ok = file.open(QIODevice::ReadOnly) &&
             writeIfChanged(dir.filePath(QFileInfo(source).fileName()), file.readAll()) && ok;
    }
    // The pictures are drawn by the same code as the program's own, so the
    // document always shows the buttons and symbols the user sees.
    const QString pictures = dir.filePath(QStringLiteral("bilder"));
    const QSet<QString> shown = picturesShown();
    for (const ButtonFace& button : buttons) {
        const QString name = pictureName(button.caption) + QStringLiteral(".png");
        if (!shown.contains(name))
            continue;
        const QImage picture =
            sideButtonPictures(button.caption, button.symbol, button.size).normal.toImage();
        ok = writeIfChanged(pictures + u'/' + name, pngBytes(picture)) && ok;
    }
    for (Symbol symbol : allSymbols()) {
        const QString name = QStringLiteral("symbol-") +
                             QFileInfo(symbolPath(symbol)).completeBaseName() +
                             QStringLiteral(".png");
        if (!shown.contains(name))
            continue;
        ok = writeIfChanged(pictures + u'/' + name,
                            pngBytes(menuGlyph(symbol).pixmap(QSize(16, 16)).toImage())) &&
             ok;
    }
    // The logo is written whether or not the document names it.
    const QImage logo = windowIcon().pixmap(QSize(32, 32)).toImage();
    ok = writeIfChanged(pictures + QStringLiteral("/logo.png"), pngBytes(logo)) && ok;
    return ok;
}

QString installedHelpDocument() {
    // With the program in /usr/bin this gives /usr/share/zendrilo/hilfe/hilfe.html.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/zendrilo/hilfe/") + documentName);
}

// Defined here and not in the header, where QTemporaryDir is only declared: destroying the
// unique_ptr needs the complete type.
HelpDocument::HelpDocument() = default;
HelpDocument::~HelpDocument() = default;

QString HelpDocument::path(const QList<ButtonFace>& buttons) {
    if (const QString installed = installedHelpDocument(); QFile::exists(installed))
        return installed;
    // The file is looked for again on each call, since a cache may be emptied while the program
    // runs.
    if (!written_.isEmpty() && QFile::exists(written_))
        return written_;

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString preferred =
        cache.isEmpty() ? QString() : cache + QStringLiteral("/zendrilo/hilfe");
    if (!preferred.isEmpty() && writeHelpFolder(preferred, buttons)) {
        written_ = preferred + u'/' + documentName;
        return written_;
    }
    // A fresh private folder, kept while this document is.
    if (!fallback_)
        fallback_ = std::make_unique<QTemporaryDir>();
    if (fallback_->isValid() && writeHelpFolder(fallback_->path(), buttons)) {
        written_ = fallback_->path() + u'/' + documentName;
        return written_;
    }
    // Neither folder could be filled. written_ is left as it was, so the next call tries them
    // again.
    return (preferred.isEmpty() ? fallback_->path() : preferred) + u'/' + documentName;
}

} // namespace zendrilo
