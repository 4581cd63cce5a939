/*
 * Saves icons to real files in temporary folders and checks the bytes, mode, owner and folder
 * contents that result. Most tests build an Icon, wrap it in an IconObject, call save() and
 * compare the file with the object's own file image. Where saving must fail, failureOf turns the
 * exception into its message, and the test then checks that the old contents are still there.
 * AtomicFile, which writes in pieces, and iconCaption, which makes the text under an icon, are
 * tested directly.
 */
#include "controls/iconimage.h"
#include "engine/caption.h"
#include "engine/icofile.h"
#include "fixtures/iconfixtures.h"
#include "fixtures/testfiles.h"
#include "icons/iconobject.h"
#include "platform/io/error.h"
#include "platform/io/filewrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace zendrilo;

namespace {

// One opaque colour all over with a matching 32 x 32 mask: an icon that can be saved.
Icon colourIcon() {
    Icon icon;
    icon.colour = newPixels(32, 32);
    std::fill(icon.colour.argb.begin(), icon.colour.argb.end(), 0xFF65AACB);
    icon.mask = newMaskBits(32, 32);
    return icon;
}

// Has only the double-height mask and no colour pixels, which is the kind save() refuses with
// "Bitmap image is not valid".
Icon blackAndWhiteIcon() {
    Icon icon;
    icon.mask = newMaskBits(32, 64);
    return icon;
}

// Returns an empty string when nothing is thrown, so a save that wrongly succeeds fails the
// comparison with the expected message. Other exception types pass through and fail the test.
QString failureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const PlatformError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

class IconSaveTest : public QObject {
    Q_OBJECT

private slots:
    void fileImageIsBuiltOnce() {
        IconObject object(colourIcon());
        // Held by reference, because a copy would have an address of its own and the comparison
        // below would say nothing.
        const QByteArray& first = object.fileImage();
        const char* data = first.constData();
        // The expected bytes are built separately from the same icon, so the kept image is checked
        // for content as well as identity.
        QCOMPARE(first, zendrilo::bytesOf(iconFileImage(object.icon())));
        const QByteArray& second = object.fileImage();
        // The same kept buffer, not a new build with equal bytes.
        QCOMPARE(&second, &first);
        QCOMPARE(second.constData(), data);
    }

    void savesTheFileImage() {
        QTemporaryDir dir;
        IconObject object(colourIcon());
        const QString path = dir.filePath("a.ico");
        object.save(path);
        QCOMPARE(fixtures::fileBytes(path), object.fileImage());
        // Fixes the size as a number too: a change to the format would alter both sides of the
        // comparison above and go unnoticed there.
        QCOMPARE(fixtures::fileBytes(path).size(), 766);
        // Saving again, also over the first file, gives the same bytes.
        object.save(path);
        object.save(dir.filePath("b.ico"));
        QCOMPARE(fixtures::fileBytes(path), object.fileImage());
        QCOMPARE(fixtures::fileBytes(dir.filePath("b.ico")), object.fileImage());
        // Also shows that overwriting a.ico left no extra file beside the two; entryList sorts by
        // name, which fixes the order.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"a.ico", "b.ico"}));
    }

    // The mode is kept but for the set-ID bits; a file its owner can't
    // write is refused whoever saves, root included.
    void replacingKeepsTheMode_data() {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<uint>("after"); // 0: refused
        QTest::newRow("0640") << 0640u << 0640u;
        QTest::newRow("0606") << 0606u << 0606u;
        QTest::newRow("sticky 1644") << 01644u << 01644u;
        // The set-ID bits are 06000, and 04755 without them is 0755. The sticky bit 01000 in the
        // row above is not one of them and stays.
        QTest::newRow("set-user-ID 4755 dropped") << 04755u << 0755u;
        QTest::newRow("set-group-ID 2775 dropped") << 02775u << 0775u;
        QTest::newRow("read-only 0444") << 0444u << 0u;
        QTest::newRow("owner read only 0400") << 0400u << 0u;
        // Group and others have the write bit, the owner has not. Only the owner's bit 0200
        // decides, so this is refused.
        QTest::newRow("others may write, owner not: 0466") << 0466u << 0u;
    }
    void replacingKeepsTheMode() {
        QFETCH(uint, mode);
        QFETCH(uint, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.ico");
        QVERIFY(fixtures::writeFileBytes(path, "old"));
        // Set with chmod because a mode given at creation would be reduced by the umask.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
        IconObject object(colourIcon());
        // The system lets root write to such files regardless of their mode, so the refusal has to
        // come from looking at the mode bits.
        if (after == 0) {
            QCOMPARE(failureOf([&] { object.save(path); }),
                     QStringLiteral("Cannot create file ") + path);
            QCOMPARE(fixtures::fileBytes(path), QByteArray("old"));
            // A refused save must not touch the mode either, so the check below expects the
            // original one.
            after = mode;
        } else {
            object.save(path);
            QCOMPARE(fixtures::fileBytes(path), object.fileImage());
        }
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        // Drops the file type and keeps the permission, set-ID and sticky bits.
        QCOMPARE(st.st_mode & 07777, after);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"kept.ico"});
    }

    void replacingKeepsTheOwnerAsRoot() {
        // Giving a file to another user needs root; for anyone else the test ends here as skipped.
        if (::geteuid() != 0)
            QSKIP("only root can save a file of another owner and keep its owner");
        QTemporaryDir dir;
        const QString path = dir.filePath("theirs.ico");
        QVERIFY(fixtures::writeFileBytes(path, "old"));
        QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        IconObject object(colourIcon());
        object.save(path);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        // A new file put in the old one's place would belong to root, so owner and group have to
        // be carried over.
        QCOMPARE(st.st_uid, uid_t(65534));
        QCOMPARE(st.st_gid, gid_t(65534));
        QCOMPARE(fixtures::fileBytes(path), object.fileImage());
    }

    void savingThroughALinkWritesItsTarget() {
        QTemporaryDir dir;
        QVERIFY(fixtures::writeFileBytes(dir.filePath("target.ico"), "old"));
        QVERIFY(QFile::link(dir.filePath("target.ico"), dir.filePath("link.ico")));
        IconObject object(colourIcon());
        object.save(dir.filePath("link.ico"));
        // Renaming a new file onto the link would replace the link itself. It must survive, with
        // the new bytes in the file it points to.
        QVERIFY(QFileInfo(dir.filePath("link.ico")).isSymLink());
        QCOMPARE(fixtures::fileBytes(dir.filePath("target.ico")), object.fileImage());
    }

    // Cases that need no special file system; a read-only file and a full
    // disk are run by tst_cli in a mount namespace of their own.
    void cannotCreate_data() {
        // Relative to the temporary folder, which cannotCreate() fills with the same entries for
        // each row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("blackAndWhite");
        QTest::newRow("missing folder") << "missing/x.ico" << false;
        QTest::newRow("a folder in the way") << "folder" << false;
        QTest::newRow("a file used as folder") << "existing.ico/x.ico" << false;
        // 304 characters, above the 255 bytes that common file systems allow for a name.
        QTest::newRow("name too long") << QString(300, u'n') + ".ico" << false;
        // Opening a FIFO for writing normally waits for a reader, so a save that merely opened it
        // could hang.
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("read-only file") << "readonly.ico" << false;
        // This icon can't be saved anywhere, yet the message must be the one about the file: the
        // target is checked before the image is built.
        QTest::newRow("target checked before the image") << "missing/x.ico" << true;
    }
    void cannotCreate() {
        QFETCH(QString, name);
        QFETCH(bool, blackAndWhite);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY(fixtures::writeFileBytes(dir.filePath("existing.ico"), "old"));
        QVERIFY(fixtures::writeFileBytes(dir.filePath("readonly.ico"), "old"));
        QVERIFY(::chmod(QFile::encodeName(dir.filePath("readonly.ico")).constData(), 0444) == 0);
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0644) == 0);
        // Taken with hidden entries, so a temporary file left by the failed save would show up as
        // a difference.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

        IconObject object(blackAndWhite ? blackAndWhiteIcon() : colourIcon());
        const QString path = dir.filePath(name);
        QCOMPARE(failureOf([&] { object.save(path); }),
                 QStringLiteral("Cannot create file ") + path);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        QCOMPARE(fixtures::fileBytes(dir.filePath("existing.ico")), QByteArray("old"));
        QCOMPARE(fixtures::fileBytes(dir.filePath("readonly.ico")), QByteArray("old"));
    }

    // A file written in pieces appears whole at commit, and not at all when
    // the writer gives up first: the old file stays, no temporary is left.
    void piecesAppearWholeOrNotAtAll_data() {
        QTest::addColumn<bool>("commit");
        QTest::newRow("committed") << true;
        QTest::newRow("given up") << false;
    }
    void piecesAppearWholeOrNotAtAll() {
        QFETCH(bool, commit);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ico");
        QVERIFY(fixtures::writeFileBytes(path, "old"));
        {
            // Lives in a block of its own because its destructor is part of the test: without a
            // commit, leaving the block has to discard what was written.
            AtomicFile file(QFile::encodeName(path).toStdString(), Durability::Now);
            file.write(QByteArrayView("first "));
            // Zero bytes in the middle show that pieces are written by length and not as C
            // strings; the whole file has 6 + 3 + 4 = 13 bytes.
            file.write(QByteArray(3, '\0'));
            file.write(QByteArrayView("last"));
            // Until the commit a reader of the path still gets the old contents.
            QCOMPARE(fixtures::fileBytes(path), QByteArray("old"));
            if (commit)
                file.commit();
        }
        QCOMPARE(fixtures::fileBytes(path),
                 commit ? QByteArray("first ") + QByteArray(3, '\0') + "last" : "old");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ico"});
    }

    void relativePathIsReportedInFull() {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        IconObject object(colourIcon());
        const QString message = failureOf([&] { object.save("missing/x.ico"); });
        // The current folder belongs to the whole process. It is restored before the comparison,
        // because a failing QCOMPARE leaves the function and later tests would run in a deleted
        // folder.
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(message, QStringLiteral("Cannot create file ") + dir.filePath("missing/x.ico"));
    }

    void blackAndWhiteLeavesTheFileAsItWas() {
        QTemporaryDir dir;
        const QString path = dir.filePath("old.ico");
        QVERIFY(fixtures::writeFileBytes(path, "old"));
        IconObject object(blackAndWhiteIcon());
        // The second attempt shows that the first failure left nothing behind in the object that
        // would let a later save through.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QCOMPARE(failureOf([&] { object.save(path); }),
                     QStringLiteral("Bitmap image is not valid"));
            QCOMPARE(fixtures::fileBytes(path), QByteArray("old"));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList({"old.ico"}));
        }
    }

    void caption_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::newRow("12 characters whole") << "/x/explorer.exe" << 0 << "explorer.exe Icon 0";
        QTest::newRow("13 characters whole") << "/x/calculate.exe" << 0 << "calculate.exe Icon 0";
        // The part after the last "/" is cut to 13 characters, extension included, before " Icon "
        // and the number are added. This name has 14 and loses its final "e".
        QTest::newRow("14 characters cut") << "/x/calculator.exe" << 7 << "calculator.ex Icon 7";
        QTest::newRow("long name")
            << "/x/Verwaltungsprogramm.exe" << 65535 << "Verwaltungspr Icon 65535";
        // Only "/" separates: a backslash or a colon is part of a name.
        QTest::newRow("backslash in a name") << "/x/a\\b.exe" << 0 << "a\\b.exe Icon 0";
        QTest::newRow("drive colon in a name") << "C:shell.dll" << 3 << "C:shell.dll Icon 3";
        QTest::newRow("backslash at the end") << "/x/ab\\" << 1 << "ab\\ Icon 1";
        // The result has 13 characters but 16 bytes in UTF-8, since ö, ß and ä take two each.
        // Cutting by bytes would end it too early.
        QTest::newRow("umlauts count once")
            << "/x/Größenänderung.exe" << 1 << "Größenänderun Icon 1";
        // 12 ASCII characters, then a character outside the BMP: it is the
        // 13th and stays whole.
        QTest::newRow("surrogate pair not split")
            << QStringLiteral("/x/abcdefghijkl\U0001F600z.ico") << 0
            << QStringLiteral("abcdefghijkl\U0001F600 Icon 0");
        // Nothing follows the last "/", so the caption starts with the space before "Icon".
        QTest::newRow("empty base name") << "/x/" << 2 << " Icon 2";
    }
    void caption() {
        QFETCH(QString, path);
        QFETCH(int, index);
        QFETCH(QString, caption);
        // Path and caption cross as UTF-8 in std::string. The index is narrowed to 16 bits, so
        // rows must stay within 0 to 65535.
        QCOMPARE(QString::fromStdString(iconCaption(path.toStdString(), quint16(index))), caption);
    }
};

QTEST_MAIN(IconSaveTest)
#include "tst_iconsave.moc"
