// zendrilo-cli: the program's extraction and saving for scripts and batch
// work, on the same engine and icon file writer as the windows.

#include "cli/exitstatus.h"
#include "cli/thumbnailcommand.h"
#include "engine/caption.h"
#include "engine/extractionrun.h"
#include "engine/icofile.h"
#include "engine/iconcontainer.h"
#include "engine/iconpicture.h"
#include "engine/originalicon.h"
#include "platform/io/error.h"
#include "platform/io/filebytes.h"
#include "platform/io/filenames.h"
#include "platform/io/filewrite.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <new>
#include <optional>
#include <unistd.h>

namespace zendrilo {

namespace {

const char usageText[] =
    "Usage:\n"
    "  zendrilo-cli list FILE [--json]\n"
    "  zendrilo-cli save FILE INDEX OUT.ico [--original]\n"
    "  zendrilo-cli extract FILE DIR [--png | --original]\n"
    "  zendrilo-cli thumbnail [-s SIZE] FILE OUT.png\n"
    "  zendrilo-cli -h | --help | --version\n"
    "\n"
    "list     one line per icon of FILE, in index order: index, caption,\n"
    "         width x height, the source image it was made from (width x\n"
    "         height, bits per pixel, dib, png or picture), colour or mono;\n"
    "         tab-separated, or a JSON array with --json, which also lists\n"
    "         each icon's stored images. In a line, a caption's backslash,\n"
    "         tab, newline and carriage return are written as \\\\, \\t, \\n and\n"
    "         \\r, any other control character as \\xHH, and the line and\n"
    "         paragraph separators as \\u2028 and \\u2029\n"
    "save     writes icon INDEX of FILE as a 16-colour .ico file; a black-\n"
    "         and-white icon has no such form (status 3): --original saves\n"
    "         it as stored\n"
    "extract  writes every icon of FILE as DIR/<name>-<index>.ico in 16\n"
    "         colours, or with --png as full-colour PNG files\n"
    "thumbnail writes FILE's first icon as a PNG for a file manager: the\n"
    "         image that serves SIZE (default 128) best, scaled down to fit\n"
    "         SIZE x SIZE, never up\n"
    "\n"
    "--original  save and extract write each icon as stored: all its images\n"
    "            byte for byte; a picture as its icon at 32 bits\n"
    "--verbose   also shows the image libraries' own messages about broken\n"
    "            images, which are hidden otherwise\n"
    "\n"
    "Exit status: 0 done, 1 FILE yields no icons or can't be read, or standard\n"
    "output can't be written, 2 usage error, 3 an output can't be written\n"
    "(nothing partial is left), 4 FILE costs more than any real file and was\n"
    "handled only in part, 5 FILE was cut short while being read and was\n"
    "handled only in part.\n";

// Where a command's results and messages go. The libraries' stderr may be
// closed off (see main), so messages go to a copy of it taken at the start.
// Each message is written at once, keeping its place among the libraries'
// own when those are shown.
struct Console {
    explicit Console(FILE* messages) : out(stdout), err(messages) {}
    QTextStream out;
    QTextStream err;
};

int usageError(Console& console, const QString& what) {
    console.err << "zendrilo-cli: " << what << "\n" << usageText << Qt::flush;
    return Usage;
}

int noIcons(Console& console, const QString& message) {
    console.err << "zendrilo-cli: " << message << "\n" << Qt::flush;
    return NoIcons;
}

int cannotWrite(Console& console, const PlatformError& error) {
    console.err << "zendrilo-cli: " << QString::fromUtf8(error.message()) << "\n" << Qt::flush;
    return CannotWrite;
}

// File names are the file system's bytes; they are shown as text.
QString shown(const QByteArray& path) {
    return displayPath(path);
}

QString noIconsMessage(const QByteArray& file, const ExtractionRun& run) {
    if (!run.openError().isEmpty()) {
        if (noSuchFile(file.toStdString()))
            return shown(file) + ": no such file";
        return shown(file) + ": cannot be read: " + run.openError();
    }
    return shown(file) + ": no icons";
}

// A run that a limit ended early: said on stderr, and the exit status.
int limitReached(Console& console, const QByteArray& file, const ExtractionRun& run, int icons) {
    QString why;
    switch (run.limit()) {
    case RunLimit::None:
        return Done;
    case RunLimit::FileTooLarge:
        why = QStringLiteral("larger than %1 MiB, not read").arg(maxIconSourceBytes >> 20);
        break;
    case RunLimit::ResourceEntries:
        why = QStringLiteral("more resource entries than %1, the rest not read")
                  .arg(maxResourceEntries);
        break;
    case RunLimit::DecodeBudget:
        why = QStringLiteral("decoding its images costs more than any real file of its size");
        break;
    case RunLimit::StoredBytes:
        why = QStringLiteral("more than %1 MiB of stored images").arg(maxStoredBytesPerRun >> 20);
        break;
    case RunLimit::IndexRange:
        why = QStringLiteral("more icons than the index reaches (0 to 65535)");
        break;
    case RunLimit::FileCutShort:
        why = QStringLiteral("the file was cut short while being read");
        break;
    case RunLimit::ImagesPerGroup:
        why = QStringLiteral("an icon lists more than %1 images").arg(maxImagesPerIcon);
        break;
    }
    console.err << "zendrilo-cli: " << shown(file) << ": stopped after " << icons
                << " icons: " << why << "\n"
                << Qt::flush;
    return run.limit() == RunLimit::FileCutShort ? CutShort : LimitReached;
}

QString unreadableImages(const QByteArray& file, quint16 index) {
    return shown(file) + ": icon " + QString::number(index) + ": its images can no longer be read";
}

// A caption in a tab-separated line: every field stays on its line and in
// its column, and the text can be got back. C1 controls and the Unicode line
// and paragraph separators count as control characters too, as tools that
// split lines may break at them.
QString escapedField(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        default:
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else if (c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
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

QJsonArray storedImagesJson(const std::vector<StoredImageInfo>& infos) {
    QJsonArray images;
    for (const StoredImageInfo& image : infos)
        images.append(QJsonObject{{"width", image.source.width},
                                  {"height", image.source.height},
                                  {"bits", image.source.bits},
                                  {"format", formatName(image.source.format)},
                                  {"bytes", qint64(image.bytes)}});
    return images;
}

// JSON goes out one object a line as the icons come, so a file of many
// icons is never held as one document.
int list(Console& console, const QByteArray& file, bool json) {
    ExtractionRun run = ExtractionRun::fromNativePath(file);
    const QString name = shown(file);
    int listed = 0;
    const int count = forEachIcon(run, [&](quint16 index, const Icon& icon) {
        const QString caption = iconCaption(name, index);
        const IconSource& source = icon.source;
        // Sizes come from the headers: the images themselves are not read.
        const std::vector<StoredImageInfo> images =
            json ? run.storedImageInfo(index) : std::vector<StoredImageInfo>();
        if (run.limit() == RunLimit::ImagesPerGroup)
            return false;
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
            object["images"] = storedImagesJson(images);
            console.out << (listed == 0 ? "[\n" : ",\n")
                        << QJsonDocument(object).toJson(QJsonDocument::Compact);
        } else {
            console.out << index << '\t' << escapedField(caption) << '\t' << icon.width() << 'x'
                        << icon.height() << '\t' << source.width << 'x' << source.height << '\t'
                        << source.bits << '\t' << formatName(source.format) << '\t'
                        << (icon.hasColour() ? "colour" : "mono") << '\n';
        }
        ++listed;
        return true;
    });
    if (json && count > 0)
        console.out << (listed > 0 ? "\n]\n" : "[\n]\n");
    if (run.limit() != RunLimit::None)
        return limitReached(console, file, run, listed);
    if (count == 0)
        return noIcons(console, noIconsMessage(file, run));
    return Done;
}

// Icon index as stored, written to target as its images are read from the
// run: an icon that lists a large image many times makes a file far larger
// than what it is read from, and it is never held whole. False, with nothing
// written, when its images can no longer be read. A picture has no stored
// images; its icon is made at 32 bits, which is small.
bool writeOriginal(ExtractionRun& run, const OriginalLayout& layout, const Icon& icon,
                   const QByteArray& target, Durability durability, Links links) {
    if (icon.source.format == IconSource::Format::Picture) {
        writeFileAtomically(
            target, [&icon] { return *originalIconFile({}, icon); }, durability, links);
        return true;
    }
    if (layout.images.empty())
        return false;
    AtomicFile out(target.toStdString(), durability, links);
    if (!writeIconFile(run, layout, [&out](QByteArrayView bytes) { out.write(bytes); }))
        return false;
    out.commit();
    return true;
}

// The file image the program saves. A black-and-white icon has none, and
// the writer's own message for it names no cause and no way out.
QByteArray sixteenColourFile(const Icon& icon, quint16 index) {
    try {
        return iconFileImage(icon);
    } catch (const PlatformError& error) {
        if (icon.hasColour())
            throw;
        throw PlatformError(QString::fromUtf8(error.message()) + ": icon " +
                            QString::number(index) +
                            " is black and white and has no 16-colour form; --original saves "
                            "it as stored");
    }
}

int save(Console& console, const QByteArray& file, quint16 index, const QByteArray& target,
         bool original) {
    ExtractionRun run = ExtractionRun::fromNativePath(file);
    Extracted extracted = run.icon(index);
    if (extracted.status != ExtractStatus::Found && run.limit() != RunLimit::None)
        return limitReached(console, file, run, 0);
    if (extracted.status == ExtractStatus::NotIconSource)
        return noIcons(console, noIconsMessage(file, run));
    if (extracted.status == ExtractStatus::NoSuchIcon)
        return noIcons(console, shown(file) + ": no icon " + QString::number(index));
    // Groups before it may have been lost to the cut: the icon found may not
    // be the one asked for.
    if (run.limit() == RunLimit::FileCutShort)
        return limitReached(console, file, run, 0);
    try {
        if (original) {
            const OriginalLayout layout = originalLayout(run, index);
            if (run.limit() == RunLimit::StoredBytes || run.limit() == RunLimit::FileCutShort ||
                run.limit() == RunLimit::ImagesPerGroup)
                return limitReached(console, file, run, 0);
            if (!writeOriginal(run, layout, extracted.icon, target, Durability::Now,
                               Links::Follow)) {
                // Cut short while its images were copied.
                if (run.limit() == RunLimit::FileCutShort)
                    return limitReached(console, file, run, 0);
                return noIcons(console, unreadableImages(file, index));
            }
        } else {
            writeFileAtomically(
                target, [&] { return sixteenColourFile(extracted.icon, index); }, Durability::Now);
        }
    } catch (const PlatformError& error) {
        return cannotWrite(console, error);
    }
    return Done;
}

QByteArray pngBytes(const Icon& icon) {
    std::optional<QByteArray> bytes = pngFile(iconPicture(icon));
    if (!bytes)
        throw streamWriteError();
    return std::move(*bytes);
}

// The part of a path after the last "/", as the captions take it: a
// backslash or colon is part of a name here.
QByteArray baseName(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

enum class Output { SixteenColours, Png, Original };

// A write failure stops at once: the folder or the disk will refuse the rest
// too. An icon that can't be held in 16 colours (black and white) is reported
// and skipped, and the others are still written; the exit status says so.
//
// Each file is replaced atomically as it is written, so nothing partial is
// ever left under an icon's name; the file system is synced once at the end,
// not once per file, before the command reports success. A symbolic link
// under an icon's name is replaced, never followed: the folder may be shared,
// and the link someone else's.
int extract(Console& console, const QByteArray& file, const QByteArray& dir, Output output) {
    const bool png = output == Output::Png;
    const QByteArray stem =
        (dir.endsWith('/') ? dir : dir + '/') + baseName(file) + QByteArray("-");
    int status = Done;
    bool written = false;
    int handled = 0;
    ExtractionRun run = ExtractionRun::fromNativePath(file);
    const int count = forEachIcon(run, [&](quint16 index, const Icon& icon) {
        // A missing folder is made; one that can't be made fails on the
        // first file with "Cannot create file".
        if (index == 0)
            makeFolders(dir);
        const QByteArray target = stem + QByteArray::number(index) + (png ? ".png" : ".ico");
        try {
            if (png) {
                writeFileAtomically(
                    target, [&] { return pngBytes(icon); }, Durability::Deferred, Links::Replace);
            } else if (output == Output::Original) {
                const OriginalLayout layout = originalLayout(run, index);
                if (run.limit() == RunLimit::StoredBytes || run.limit() == RunLimit::ImagesPerGroup)
                    return false;
                // The file changed under the run: the others are still written.
                if (!writeOriginal(run, layout, icon, target, Durability::Deferred,
                                   Links::Replace)) {
                    console.err << "zendrilo-cli: " << unreadableImages(file, index) << "\n"
                                << Qt::flush;
                    status = std::max<int>(status, NoIcons);
                    ++handled;
                    return true;
                }
            } else {
                writeFileAtomically(
                    target, [&] { return sixteenColourFile(icon, index); }, Durability::Deferred,
                    Links::Replace);
            }
            written = true;
        } catch (const PlatformError& error) {
            if (output != Output::SixteenColours || icon.hasColour()) {
                status = cannotWrite(console, error);
                return false;
            }
            console.err << "zendrilo-cli: " << shown(target) << ": "
                        << QString::fromUtf8(error.message()) << "\n"
                        << Qt::flush;
            status = CannotWrite;
        }
        ++handled;
        return true;
    });
    if (written && !syncFileSystem(dir) && status == Done)
        status = cannotWrite(console, streamWriteError());
    // A cut outweighs icons whose images could not be read: it is why.
    const bool cut = run.limit() == RunLimit::FileCutShort && status != CannotWrite;
    if (cut || (status == Done && run.limit() != RunLimit::None))
        return limitReached(console, file, run, handled);
    if (count == 0)
        return noIcons(console, noIconsMessage(file, run));
    return status;
}

std::optional<quint16> parseIndex(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    if (!ok || value > std::numeric_limits<quint16>::max() || text.startsWith(u'+'))
        return std::nullopt;
    return quint16(value);
}

int run(Console& console, const QList<QByteArray>& args) {
    // Names stay the bytes they were given: a file name need not be UTF-8.
    QList<QByteArray> positional;
    QStringList options;
    bool optionsEnded = false;
    for (const QByteArray& arg : args) {
        if (!optionsEnded && arg == "--")
            optionsEnded = true;
        else if (!optionsEnded && arg == "-h")
            options << QStringLiteral("--help");
        else if (!optionsEnded && arg.startsWith("--"))
            options << QString::fromLocal8Bit(arg);
        else
            positional << arg;
    }
    if (options.contains("--help")) {
        console.out << usageText;
        return Done;
    }
    if (options.contains("--version")) {
        console.out << "zendrilo-cli " << ZENDRILO_VERSION << "\n";
        return Done;
    }
    options.removeAll("--verbose");
    if (positional.isEmpty())
        return usageError(console, "no command given");

    const QString command = QString::fromLocal8Bit(positional.takeFirst());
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
        return usageError(console, "unknown option " + *unknown);
    const bool original = options.contains("--original");
    if (original && options.contains("--png"))
        return usageError(console, "--png and --original exclude each other");

    if (command == "list") {
        if (positional.size() != 1)
            return usageError(console, "list takes one FILE");
        return list(console, positional[0], options.contains("--json"));
    }
    if (command == "save") {
        if (positional.size() != 3)
            return usageError(console, "save takes FILE INDEX OUT.ico");
        const auto index = parseIndex(QString::fromLocal8Bit(positional[1]));
        if (!index)
            return usageError(console, "INDEX must be a number from 0 to 65535");
        return save(console, positional[0], *index, positional[2], original);
    }
    if (command == "extract") {
        if (positional.size() != 2)
            return usageError(console, "extract takes FILE DIR");
        // An empty name is no folder; taken as one it would be the root.
        if (positional[1].isEmpty())
            return usageError(console, "DIR must not be empty");
        return extract(console, positional[0], positional[1],
                       original                    ? Output::Original
                       : options.contains("--png") ? Output::Png
                                                   : Output::SixteenColours);
    }
    if (command == "thumbnail") {
        std::vector<std::string> args;
        for (const QByteArray& arg : positional)
            args.push_back(arg.toStdString());
        const CommandResult result = thumbnailCommand(args);
        if (result.status != Done)
            console.err << "zendrilo-cli: " << QString::fromStdString(result.message) << "\n"
                        << Qt::flush;
        return result.status;
    }
    return usageError(console, "unknown command " + command);
}

// Qt's and the image libraries' own complaints about a broken image ("libpng
// error: ...") would stand beside our one line per problem; they are shown
// with --verbose only. Qt's reach its message handler, libpng's the engine's
// hook; main installs both. Without --verbose stderr is still pointed at /dev/null, in
// case a library writes to it itself, and our messages go to a copy of it.
// Returns where our own messages go then.
FILE* hideLibraryMessages() {
    const int copy = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    FILE* stream = copy >= 0 ? ::fdopen(copy, "w") : nullptr;
    FILE* messages = stderr;
    if (stream && null >= 0 && ::dup2(null, STDERR_FILENO) >= 0)
        messages = stream;
    else if (stream)
        ::fclose(stream);
    if (null >= 0)
        ::close(null);
    return messages;
}

// With --verbose stderr is left as it is, and Qt's messages go there in the
// form of ours.
void showLibraryMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    QTextStream(stderr) << "zendrilo-cli: " << message << "\n" << Qt::flush;
}

void showImageLibraryMessage(const char* message) {
    QTextStream(stderr) << "zendrilo-cli: " << message << "\n" << Qt::flush;
}

void dropLibraryMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

} // namespace zendrilo

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Image-sized buffers go to the system and back one by one. glibc would
    // otherwise raise this bound after the first large free and keep what a
    // large picture or image is decoded into in its heap to the end.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    const qsizetype optionsEnd = args.indexOf("--");
    const bool verbose =
        args.mid(0, optionsEnd < 0 ? args.size() : optionsEnd).contains("--verbose");
    zendrilo::Console console(verbose ? stderr : zendrilo::hideLibraryMessages());
    qInstallMessageHandler(verbose ? zendrilo::showLibraryMessage : zendrilo::dropLibraryMessage);
    if (verbose)
        zendrilo::setImageLibraryMessages(zendrilo::showImageLibraryMessage);
    QCoreApplication app(argc, argv);
    int status = zendrilo::NoIcons;
    try {
        status = zendrilo::run(console, args);
    } catch (const std::bad_alloc&) {
        console.err << "zendrilo-cli: Out of memory\n" << Qt::flush;
    } catch (const std::exception& error) {
        console.err << "zendrilo-cli: " << error.what() << "\n" << Qt::flush;
    }
    // A listing cut short by a full disk must not pass for a whole one; stdio
    // keeps the error until the last flush.
    console.out.flush();
    const bool written = console.out.status() == QTextStream::Ok && std::fflush(stdout) == 0;
    if (!written || std::ferror(stdout)) {
        console.err << "zendrilo-cli: cannot write to standard output: " << std::strerror(errno)
                    << "\n";
        status = zendrilo::NoIcons;
    }
    console.err.flush();
    return status;
}
