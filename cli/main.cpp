// zendrilo-cli: the program's extraction and saving for scripts and batch
// work, on the same engine and icon file writer as the windows.

#include "engine/caption.h"
#include "engine/extractionrun.h"
#include "engine/iconobject.h"
#include "engine/iconpicture.h"
#include "engine/iconsave.h"
#include "engine/imagebytes.h"
#include "engine/originalicon.h"
#include "platform/error.h"
#include "platform/filewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <optional>

using namespace zendrilo;

namespace {

enum Exit { Done = 0, NoIcons = 1, Usage = 2, CannotWrite = 3, LimitReached = 4 };

const char usageText[] = "Usage:\n"
                         "  zendrilo-cli list FILE [--json]\n"
                         "  zendrilo-cli save FILE INDEX OUT.ico [--original]\n"
                         "  zendrilo-cli extract FILE DIR [--png | --original]\n"
                         "  zendrilo-cli --help | --version\n"
                         "\n"
                         "list     one line per icon of FILE, in index order: index, caption,\n"
                         "         width x height, the source image it was made from (width x\n"
                         "         height, bits per pixel, dib, png or picture), colour or mono;\n"
                         "         tab-separated, or a JSON array with --json, which also\n"
                         "         lists each icon's stored images\n"
                         "save     writes icon INDEX of FILE as a 16-colour .ico file\n"
                         "extract  writes every icon of FILE as DIR/<name>-<index>.ico in 16\n"
                         "         colours, or with --png as full-colour PNG files\n"
                         "--original  save and extract write each icon as stored: all its\n"
                         "         images byte for byte; a picture as its icon at 32 bits\n"
                         "\n"
                         "Exit status: 0 done, 1 FILE yields no icons, 2 usage error,\n"
                         "3 an output can't be written (nothing partial is left),\n"
                         "4 FILE holds more stored image data than one run hands out.\n";

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int usageError(const QString& what) {
    err() << "zendrilo-cli: " << what << "\n" << usageText;
    return Usage;
}

int noIcons(const QString& message) {
    err() << "zendrilo-cli: " << message << "\n";
    return NoIcons;
}

int cannotWrite(const PlatformError& error) {
    err() << "zendrilo-cli: " << error.message() << "\n";
    return CannotWrite;
}

int limitReached(const QString& file, quint16 index) {
    err() << "zendrilo-cli: " << file << ": stopped at icon " << index << ": more than "
          << (maxStoredBytesPerRun >> 20) << " MiB of stored images in one run\n";
    return LimitReached;
}

QString unreadableImages(const QString& file, quint16 index) {
    return file + ": icon " + QString::number(index) + ": its images can no longer be read";
}

QString noIconsMessage(const QString& file) {
    const QFileInfo info(file);
    if (!info.exists())
        return file + ": no such file";
    return file + ": no icons";
}

QString formatName(IconSource::Format format) {
    switch (format) {
    case IconSource::Format::Dib:
        return QStringLiteral("dib");
    case IconSource::Format::Png:
        return QStringLiteral("png");
    case IconSource::Format::Picture:
        return QStringLiteral("picture");
    }
    return QString();
}

QJsonArray storedImagesJson(const OriginalIcon& original) {
    QJsonArray images;
    for (const OriginalImage& image : original.images)
        images.append(QJsonObject{{"width", image.source.width},
                                  {"height", image.source.height},
                                  {"bits", image.source.bits},
                                  {"format", formatName(image.source.format)},
                                  {"bytes", qint64(image.stored.bytes.size())}});
    return images;
}

// JSON goes out one object a line as the icons come, so a file of many
// icons is never held as one document.
int list(const QString& file, bool json) {
    ExtractionRun run(file);
    int status = Done;
    bool opened = false;
    const int count = forEachIcon(run, [&](quint16 index, const Icon& icon) {
        const QString caption = iconCaption(file, index);
        const IconSource& source = icon.source;
        if (json) {
            QJsonObject object{
                {"index", index},
                {"caption", caption},
                {"width", icon.width()},
                {"height", icon.height()},
                {"source", QJsonObject{{"width", source.width},
                                       {"height", source.height},
                                       {"bits", source.bits},
                                       {"format", formatName(source.format)}}},
                {"colour", icon.hasColour()},
            };
            const OriginalIcon original = originalIcon(run, index);
            if (run.limit() == RunLimit::StoredBytes) {
                status = limitReached(file, index);
                return false;
            }
            object["images"] = storedImagesJson(original);
            out() << (opened ? ",\n" : "[\n")
                  << QJsonDocument(object).toJson(QJsonDocument::Compact);
            opened = true;
        } else {
            out() << index << '\t' << caption << '\t' << icon.width() << 'x' << icon.height()
                  << '\t' << source.width << 'x' << source.height << '\t' << source.bits << '\t'
                  << formatName(source.format) << '\t' << (icon.hasColour() ? "colour" : "mono")
                  << '\n';
        }
        return true;
    });
    if (count == 0)
        return noIcons(noIconsMessage(file));
    if (json)
        out() << (opened ? "\n]\n" : "[\n]\n");
    return status;
}

int save(const QString& file, quint16 index, const QString& target, bool original) {
    ExtractionRun run(file);
    Extracted extracted = run.icon(index);
    if (extracted.status == ExtractStatus::NotIconSource)
        return noIcons(noIconsMessage(file));
    if (extracted.status == ExtractStatus::NoSuchIcon)
        return noIcons(file + ": no icon " + QString::number(index));
    try {
        if (original) {
            const std::optional<QByteArray> bytes =
                originalIconFile(originalIcon(run, index), extracted.icon);
            if (run.limit() == RunLimit::StoredBytes)
                return limitReached(file, index);
            if (!bytes)
                return noIcons(unreadableImages(file, index));
            writeFileAtomically(target, *bytes);
        } else {
            IconObject object(std::move(extracted.icon));
            saveIcon(object, target);
        }
    } catch (const PlatformError& error) {
        return cannotWrite(error);
    }
    return Done;
}

QByteArray pngBytes(const Icon& icon) {
    std::optional<QByteArray> bytes = encodeImage(iconPicture(icon));
    if (!bytes)
        throw PlatformError(QStringLiteral("Stream write error"));
    return std::move(*bytes);
}

enum class Output { SixteenColours, Png, Original };

// A write failure stops at once: the folder or the disk will refuse the rest
// too. An icon that can't be held in 16 colours (black and white) is reported
// and skipped, and the others are still written; the exit status says so.
int extract(const QString& file, const QString& dir, Output output) {
    const QString stem = QDir(dir).filePath(iconBaseName(file) + QLatin1Char('-'));
    const bool png = output == Output::Png;
    ExtractionRun run(file);
    int status = Done;
    const int count = forEachIcon(run, [&](quint16 index, const Icon& icon) {
        // A missing folder is made; one that can't be made fails on the
        // first file with "Cannot create file".
        if (index == 0)
            QDir().mkpath(dir);
        const QString target = stem + QString::number(index) + (png ? ".png" : ".ico");
        try {
            if (png) {
                writeFileAtomically(target, [&] { return pngBytes(icon); });
            } else if (output == Output::Original) {
                const std::optional<QByteArray> bytes =
                    originalIconFile(originalIcon(run, index), icon);
                if (run.limit() == RunLimit::StoredBytes) {
                    status = limitReached(file, index);
                    return false;
                }
                // The file changed under the run: the others are still written.
                if (!bytes) {
                    err() << "zendrilo-cli: " << unreadableImages(file, index) << "\n";
                    status = std::max<int>(status, NoIcons);
                    return true;
                }
                writeFileAtomically(target, *bytes);
            } else {
                IconObject object(icon);
                saveIcon(object, target);
            }
        } catch (const PlatformError& error) {
            if (output != Output::SixteenColours || icon.hasColour()) {
                status = cannotWrite(error);
                return false;
            }
            err() << "zendrilo-cli: " << target << ": " << error.message() << "\n";
            status = CannotWrite;
        }
        return true;
    });
    if (count == 0)
        return noIcons(noIconsMessage(file));
    return status;
}

std::optional<quint16> parseIndex(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    if (!ok || value > std::numeric_limits<quint16>::max() || text.startsWith(u'+'))
        return std::nullopt;
    return quint16(value);
}

int run(const QStringList& args) {
    QStringList positional;
    QStringList options;
    bool optionsEnded = false;
    for (const QString& arg : args) {
        if (!optionsEnded && arg == "--")
            optionsEnded = true;
        else if (!optionsEnded && arg.startsWith("--"))
            options << arg;
        else
            positional << arg;
    }
    if (options.contains("--help")) {
        out() << usageText;
        return Done;
    }
    if (options.contains("--version")) {
        out() << "zendrilo-cli " << ZENDRILO_VERSION << "\n";
        return Done;
    }
    if (positional.isEmpty())
        return usageError("no command given");

    const QString command = positional.takeFirst();
    auto otherOption = [&](const QStringList& allowed) -> std::optional<QString> {
        for (const QString& option : options) {
            if (!allowed.contains(option))
                return option;
        }
        return std::nullopt;
    };
    const QStringList allowed = command == "list"      ? QStringList{"--json"}
                                : command == "save"    ? QStringList{"--original"}
                                : command == "extract" ? QStringList{"--png", "--original"}
                                                       : QStringList{};
    if (const auto unknown = otherOption(allowed))
        return usageError("unknown option " + *unknown);
    const bool original = options.contains("--original");
    if (original && options.contains("--png"))
        return usageError("--png and --original exclude each other");

    if (command == "list") {
        if (positional.size() != 1)
            return usageError("list takes one FILE");
        return list(positional[0], options.contains("--json"));
    }
    if (command == "save") {
        if (positional.size() != 3)
            return usageError("save takes FILE INDEX OUT.ico");
        const auto index = parseIndex(positional[1]);
        if (!index)
            return usageError("INDEX must be a number from 0 to 65535");
        return save(positional[0], *index, positional[2], original);
    }
    if (command == "extract") {
        if (positional.size() != 2)
            return usageError("extract takes FILE DIR");
        return extract(positional[0], positional[1],
                       original                    ? Output::Original
                       : options.contains("--png") ? Output::Png
                                                   : Output::SixteenColours);
    }
    return usageError("unknown command " + command);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = NoIcons;
    try {
        status = run(app.arguments().mid(1));
    } catch (const std::bad_alloc&) {
        err() << "zendrilo-cli: Out of memory\n";
    } catch (const std::exception& error) {
        err() << "zendrilo-cli: " << error.what() << "\n";
    }
    out().flush();
    err().flush();
    return status;
}
