/*
 * Runs the settings store, and the main window's start-up reads, against a real registry file in a
 * temporary home: most cases seed that file with raw bytes or write through the store, then read
 * back and parse the file again. The fault cases need a second process that can be killed, lose
 * its rights or get a full disk, so the same executable restarts itself with "--child" and
 * childMain does one job. Parent and child meet through the inherited environment, which says
 * where the file lies, and through printed facts, which runChild turns into a map. That
 * environment is changed for each case, so a case must set it up before it first touches the
 * store.
 */
#include "app/mainwindow.h"
#include "fixtures/testfiles.h"
#include "platform/desktop/errorbox.h"
#include "platform/io/error.h"
#include "platform/io/registry.h"
#include "platform/io/registryformat.h"
#include "settings/gridlook.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zendrilo;

namespace {

// The tests join this header, a section line and value lines by plain concatenation. The header
// ends in an empty line and each section line in a newline, so whatever follows starts on a line
// of its own.
const QByteArray fileHeader = "Windows Registry Editor Version 5.00\n\n";
const QByteArray configSection = "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n";
const QStringList configPath = {"HKEY_CURRENT_USER", "Software", "Quorvant", "Config"};
// The parent of the settings key. The removal tests look it up to see whether the store also took
// away a maker key that had become empty.
const QStringList makerPath = {"HKEY_CURRENT_USER", "Software", "Quorvant"};

// The settings file as it parses now; nothing when it does not.
std::optional<regfile::Key> storedTree() {
    // The file is read and parsed anew on each call, and find() gives pointers into the returned
    // tree. Keep the tree in a variable for as long as such a pointer is used; calling find()
    // directly on the result is fine only within one expression.
    return regfile::parse(fixtures::fileBytes(registryLocation()));
}

QString storeFolder() {
    return QFileInfo(registryLocation()).path();
}

QStringList filesInStoreFolder() {
    // Hidden is needed because the temporary files start with a dot, and System because a FIFO
    // would otherwise be missing from the list. The names come sorted, so two lists can be
    // compared directly.
    return QDir(storeFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The error a call throws, or empty text.
template <typename Call> QString errorOf(Call call) {
    // Only PlatformError becomes text; any other exception passes through and fails the test or
    // ends the child. An error with an empty message would look the same as no error.
    try {
        call();
    } catch (const PlatformError& error) {
        return error.message();
    }
    return {};
}

// What a killed writer stores: its count and count % 97 * 40 letters, so a
// value cut short shows.
QString counterText(int count) {
    // The product is worked out from left to right: count 98 gives 98 % 97 = 1, times 40, so "98:"
    // and 40 letters. Lengths run from 0 to 3840 letters, so successive writes change the size of
    // the file as well as its content.
    return QString::number(count) + ':' + QString(count % 97 * 40, 'x');
}

bool isCounterText(const QString& text) {
    bool ok = false;
    // The number before the first colon is enough to rebuild the whole text for comparison. "5:"
    // must be followed by exactly 200 letters; a text cut within the number, such as "9" without
    // its colon, still parses as 9 but differs from "9:" with 360 letters. An empty text fails in
    // toInt.
    const int count = text.section(':', 0, 0).toInt(&ok);
    return ok && text == counterText(count);
}

// --- child processes of the fault tests -------------------------------------
// Each child prints what it found as "name=value" lines.

constexpr int childSkipped = 77; // no private mount namespace (not root)

void report(const char* name, const QString& value) {
    // Standard output is a pipe here and thus fully buffered. Without the flush the "ready" line
    // would stay in the child, which goes on running until it is killed, and the parent would wait
    // in vain.
    std::printf("%s=%s\n", name, value.toUtf8().constData());
    std::fflush(stdout);
}

// A tmpfs of four pages at the folder, seen by this process only.
int mountTinyDisk(const QByteArray& folder) {
    // A missing right gives childSkipped, which the parent turns into a skipped test; every other
    // failure gives 1 and fails it.
    if (unshare(CLONE_NEWNS) != 0)
        return errno == EPERM ? childSkipped : 1;
    // A new namespace still shares mount events with the old one where the system's mounts are
    // shared. They are made private first, for the whole tree, or the tmpfs would also appear
    // outside this process. It needs no unmounting, since the namespace goes with its last
    // process.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.constData(), "tmpfs", 0, "size=16k") != 0) {
        std::fprintf(stderr, "mount: %s\n", std::strerror(errno));
        return errno == EPERM ? childSkipped : 1;
    }
    return 0;
}

// Fills the disk, then gives back whole pages.
bool fillDisk(const QString& path, int freePages) {
    // Unbuffered, so that a full disk shows in the result of the very write that hits it and not
    // at a later flush.
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray page(4096, 'f');
    // The loop ends at the first short or failed write. The bound of 64 pages, 256 KB, keeps it
    // finite should the folder turn out to lie on a larger disk.
    for (int pages = 0; pages < 64 && filler.write(page) == page.size(); ++pages) {
    }
    // A last partial page is dropped before the free pages are taken off: 10000 bytes written with
    // one page to free gives 8192 - 4096 = 4096. A negative result means that fewer pages were
    // written than should be freed, and counts as failure.
    const qint64 size = filler.size() / page.size() * page.size() - freePages * page.size();
    return size >= 0 && filler.resize(size);
}

// Arguments: "--child", the job, then the job's own.
int childMain(int argc, char** argv) {
    // Taken from argv because no application object exists yet; main() has made sure that argv[2]
    // is there.
    const QString mode = QString::fromLocal8Bit(argv[2]);
    if (mode == "full" || mode == "readonly") {
        if (argc < 4)
            return 1;
        // Mounting and setting the variable come before the application and the store exist, so
        // that threads started later share the namespace and no path is worked out from the old
        // folder.
        if (const int result = mountTinyDisk(argv[3]))
            return result;
        qputenv("XDG_CONFIG_HOME", argv[3]);
    }
    QCoreApplication app(argc, argv);
    // After mid(2) the job is args.at(0) and its own arguments start at 1. For "--child full
    // /tmp/x 1 0" the folder is args.at(1), the corrupt flag args.at(2) and the free pages
    // args.at(3).
    const QStringList args = app.arguments().mid(2);
    SettingsStore store;
    try {
        if (mode == "hold") {
            // The lock file can't be created in a folder that does not exist, and the parent has
            // written nothing yet in this case.
            QDir().mkpath(QFileInfo(registryLocation()).path());
            QLockFile lock(registryLocation() + ".lock");
            if (!lock.tryLock(0))
                return 1;
            // Reported only once the lock is held, so the parent starts its clock against a lock
            // that is really taken. The child then sleeps until it is killed and does not give the
            // lock back itself.
            report("ready", "yes");
            for (;;)
                QThread::sleep(60);
        }
        if (mode == "forever") {
            for (int count = 0;; ++count) {
                store.WriteSetting("Zaehler", counterText(count));
                // The first write is complete before the parent hears of it, so every later kill
                // finds a counter value in the file, whichever write it interrupts.
                if (count == 0)
                    report("ready", "yes");
            }
        }
        if (mode == "many") {
            // For the arguments "A" and "200" this stores A0 to A199, each with the text "A". The
            // prefix keeps the names of the two writers apart, and the text tells whose value it
            // is.
            for (int i = 0; i < args.at(2).toInt(); ++i)
                store.WriteSetting(args.at(1) + QString::number(i), args.at(1));
            return 0;
        }
        if (mode == "full") {
            // The file must be there before the disk is filled, since the failed write is judged
            // by whether these old bytes are still in place afterwards.
            const bool corrupt = args.at(2) == "1";
            if (corrupt)
                fixtures::writeFileBytes(registryLocation(), "kaputt");
            else
                store.WriteSetting("Farbe", "Rot");
            const QByteArray old = fixtures::fileBytes(registryLocation());
            if (!fillDisk(args.at(1) + "/Fueller", args.at(3).toInt()))
                return 1;
            // 3000 letters make the new content far larger than the old, so a write that only just
            // fitted cannot hide the lack of space.
            report("error", errorOf([&store] { store.WriteSetting("Farbe", QString(3000, 'B')); }));
            report("intact", fixtures::fileBytes(registryLocation()) == old ? "yes" : "no");
            // Shows whether the failed write left a lock, a temporary file or a copy behind. The
            // filler does not turn up in the list because it lies at the top of the mount and not
            // in the store's own folder.
            report("files", filesInStoreFolder().join(','));
            return 0;
        }
        // The supplementary groups go first, then the group, then the user: after setuid the
        // process has lost the right to change the other two. A child not started as root stays
        // the file's owner, which works as well because the parent takes read permission from the
        // owner too.
        if (mode == "stranger") {
            // Root reads every file: become a user the file does not allow.
            if (geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                return 1;
            report("read", store.ReadSetting("Farbe"));
            report("error", errorOf([&store] { store.WriteSetting("Farbe", "Blau"); }));
            return 0;
        }
        if (mode == "readonly") {
            if (args.at(2) == "1")
                store.WriteSetting("Farbe", "Rot");
            // The first setting and this copy of the bytes come before the remount, as nothing can
            // be stored after it. With "0" no file exists at all, so the later read also has to
            // manage without creating one.
            const QByteArray old = fixtures::fileBytes(registryLocation());
            if (mount(nullptr, argv[3], nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return 1;
            report("error", errorOf([&store] { store.WriteSetting("Farbe", "Blau"); }));
            report("read", store.ReadSetting("Farbe"));
            report("intact", fixtures::fileBytes(registryLocation()) == old ? "yes" : "no");
            return 0;
        }
    } catch (const PlatformError& error) {
        // Errors a job expects are caught by errorOf, so one arriving here comes from its
        // preparation or from a read that must not throw. It ends in exit code 1, as an unknown
        // job does.
        report("unexpected", error.message());
    }
    return 1;
}

// A settings folder in memory where the system has one: the writers' tests
// are about locking and killing, and each write's sync to disk would cost
// them most of their time.
void useFolderInMemory(std::optional<QTemporaryDir>& folder) {
    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        return;
    // The caller owns the folder, so it lasts until the test function ends and is then deleted.
    // Call this before the case's first access to the store; children started later inherit the
    // path. The next init() sets the variable again. Without a usable /dev/shm the case keeps the
    // folder init() gave it.
    folder.emplace(QStringLiteral("/dev/shm/tst_settings-XXXXXX"));
    if (folder->isValid())
        qputenv("XDG_CONFIG_HOME", folder->path().toLocal8Bit());
}

struct Child {
    // Stays -1 when the child crashed or was killed after the time limit, so it matches neither
    // success nor childSkipped.
    int exitCode = -1;
    // From the printed name to its value. A name printed twice keeps the later value.
    QMap<QString, QString> facts;
};

Child runChild(const QStringList& args) {
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + args);
    if (!process.waitForFinished(120000))
        process.kill();
    // Collects a child that was just killed, so that exit status and output are final before they
    // are read; for one that has already ended it returns at once.
    process.waitForFinished();
    Child child;
    if (process.exitStatus() == QProcess::NormalExit)
        child.exitCode = process.exitCode();
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        // Only the first equals sign separates: "error=a=b" gives the name "error" and the value
        // "a=b". Lines without one, such as the empty rest after the last newline, are passed
        // over.
        if (line.contains('='))
            child.facts.insert(line.section('=', 0, 0), line.section('=', 1));
    }
    if (child.exitCode != 0)
        qWarning("child: %s", process.readAllStandardError().constData());
    return child;
}

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot named like it with
// _data, and calls init() and cleanup() around each row. The single store object outlives all
// these folders, so the tests count on it looking up its location at each call and not once at
// construction.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The double captures this object, so cleanupTestCase() must take it back before the
        // object is gone. While it is set, the texts of error boxes are collected here for the
        // cases to count and search.
        setErrorBoxDouble([this](const QString& text) { shownErrors.append(text); });
    }
    void cleanupTestCase() { setErrorBoxDouble({}); }

    // Every case gets an empty home and settings folder of its own.
    void init() {
        shownErrors.clear();
        folder.emplace();
        QVERIFY(folder->isValid());
        // Saved before it is overwritten. The desktop folder is looked for below HOME and the
        // settings below XDG_CONFIG_HOME, so both must point into the temporary folder to keep the
        // real home out of the tests.
        oldHome = qgetenv("HOME");
        qputenv("HOME", folder->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (folder->path() + "/.config").toLocal8Bit());
    }
    void cleanup() {
        qputenv("HOME", oldHome);
        folder.reset();
    }

    void firstReadCreatesEmptyKey() {
        // Reading has a side effect: where no file exists, the first read stores one with an empty
        // settings key. This check makes sure that the key found below comes from that read.
        QVERIFY(!QFile::exists(registryLocation()));
        QCOMPARE(store.ReadSetting("Farbe"), QString());
        const std::optional<regfile::Key> tree = storedTree();
        QVERIFY(tree);
        const regfile::Key* config = tree->find(configPath);
        QVERIFY(config);
        QVERIFY(config->values.empty());
        QVERIFY(config->subkeys.empty());
    }

    // The texts of a row are written one after the other and the last must be read back. In the
    // "empty text" row, "5" is replaced by an empty string that stays a stored value and is not
    // removed.
    void writeThenRead_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("colour") << "Farbe" << QStringList{"Gruen"};
        QTest::newRow("tray") << "Tray" << QStringList{"Ja"};
        QTest::newRow("lines") << "Gitter" << QStringList{"3"};
        QTest::newRow("replaced") << "Farbe" << QStringList{"Rot", "Blau"};
        QTest::newRow("same text again") << "Farbe" << QStringList{"Rot", "Rot"};
        QTest::newRow("lower case kept") << "Farbe" << QStringList{"gruen"};
        QTest::newRow("mixed case kept") << "Tray" << QStringList{"JA", "jA"};
        QTest::newRow("blanks kept") << "Farbe" << QStringList{" Gruen "};
        QTest::newRow("empty text") << "Gitter" << QStringList{"5", ""};
    }
    void writeThenRead() {
        QFETCH(QString, name);
        QFETCH(QStringList, written);
        for (const QString& text : written)
            store.WriteSetting(name, text);
        QCOMPARE(store.ReadSetting(name), written.last());
        // A string, its size counting the terminating NUL.
        RegistryStore store;
        // The local store hides the member from here on and looks at the raw value beneath the
        // settings layer. Sizes are in bytes, two for each UTF-16 unit: "Gruen" takes (5 + 1) * 2
        // = 12, and an empty text still takes 2.
        const std::optional<RegValueInfo> info =
            RegistryKey::open(store, "Software\\Quorvant\\Config")->queryValueInfo(name);
        QVERIFY(info);
        QCOMPARE(info->type, RegType::Sz);
        QCOMPARE(info->size, (written.last().size() + 1) * 2);
    }

    // The lines go into the file as they stand, so that types and sizes can be tried which
    // WriteSetting would not produce. A missing value is no error, only a value of a wrong type
    // is, and the zero-size dword shows that a value without data reads as empty text even then.
    void readStoredValue_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("string") << QByteArray("\"Farbe\"=\"Gruen\"") << "Farbe"
                                << "Gruen"
                                << "";
        QTest::newRow("missing value") << QByteArray("\"Tray\"=\"Ja\"") << "Farbe"
                                       << ""
                                       << "";
        QTest::newRow("dword") << QByteArray("\"Gitter\"=dword:00000003") << "Gitter"
                               << ""
                               << "Invalid data type for 'Gitter'";
        QTest::newRow("binary") << QByteArray("\"Farbe\"=hex:52,00,00,00") << "Farbe"
                                << ""
                                << "Invalid data type for 'Farbe'";
        QTest::newRow("multi string")
            << QByteArray("\"Tray\"=hex(7):4a,00,61,00,00,00,00,00") << "Tray"
            << ""
            << "Invalid data type for 'Tray'";
        QTest::newRow("expandable, not expanded")
            << QByteArray("\"Farbe\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00") << "Farbe"
            << "%HOME%"
            << "";
        QTest::newRow("text ends at first NUL")
            << QByteArray("\"Farbe\"=hex(1):52,00,6f,00,00,00,74,00,00,00") << "Farbe"
            << "Ro"
            << "";
        QTest::newRow("string without NUL") << QByteArray("\"Farbe\"=hex(1):52,00,6f,00") << "Farbe"
                                            << "Ro"
                                            << "";
        QTest::newRow("zero-size string") << QByteArray("\"Farbe\"=hex(1):") << "Farbe"
                                          << ""
                                          << "";
        QTest::newRow("zero-size dword") << QByteArray("\"Gitter\"=hex(4):") << "Gitter"
                                         << ""
                                         << "";
    }
    void readStoredValue() {
        QFETCH(QByteArray, lines);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, error);
        QVERIFY(fixtures::writeFileBytes(registryLocation(),
                                         fileHeader + configSection + lines + "\n"));
        QString read;
        // When the read throws, the assignment is not carried out and the text stays empty, which
        // is why each row with an error also expects an empty text.
        QCOMPARE(errorOf([&] { read = store.ReadSetting(name); }), error);
        QCOMPARE(read, text);
    }

    // The main window's creation step reads the colour, then the tray
    // setting, then the desktop folder; a failed read ends the step there.
    void creationStepReads_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("farbe");
        QTest::addColumn<QString>("tray");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("nothing stored") << QByteArray() << ""
                                        << "" << true << QStringList();
        QTest::newRow("both stored")
            << QByteArray("\"Farbe\"=\"Gruen\"\n\"Tray\"=\"Ja\"") << "Gruen"
            << "Ja" << true << QStringList();
        // "Ja" is stored, yet the tray label stays empty: the colour is read first and its error
        // ends the step. In the next row the colour has already reached its label when the tray
        // value fails.
        QTest::newRow("colour not a string")
            << QByteArray("\"Farbe\"=dword:00000001\n\"Tray\"=\"Ja\"") << ""
            << "" << false << QStringList{"Invalid data type for 'Farbe'"};
        QTest::newRow("tray not a string")
            << QByteArray("\"Farbe\"=\"Rot\"\n\"Tray\"=hex:01") << "Rot"
            << "" << false << QStringList{"Invalid data type for 'Tray'"};
    }
    void creationStepReads() {
        QFETCH(QByteArray, lines);
        QFETCH(QString, farbe);
        QFETCH(QString, tray);
        QFETCH(bool, desktop);
        QFETCH(QStringList, boxes);
        QVERIFY(QDir(folder->path()).mkdir("Desktop"));
        // Without lines no file is written at all, so the "nothing stored" row starts from a
        // missing store and the final check shows that the reads created the key.
        if (!lines.isEmpty())
            QVERIFY(fixtures::writeFileBytes(registryLocation(),
                                             fileHeader + configSection + lines + "\n"));
        // Constructing the form is enough to run the creation step; the window is never shown, and
        // the labels and error texts can be checked straight away.
        TForm1 form(store);
        QCOMPARE(shownErrors, boxes);
        QCOMPARE(form.Labelfarbe->text(), farbe);
        QCOMPARE(form.Labelreg->text(), tray);
        QCOMPARE(form.Labeldesktop->text(), desktop ? folder->path() + "/Desktop" : QString());
        QVERIFY(storedTree()->find(configPath));
    }

    // Removing the settings takes the whole settings key with everything below it, and the maker
    // key too unless another key is left there. Two removals in a row show that the second, which
    // finds nothing, raises no error.
    void removal_data() {
        QTest::addColumn<QByteArray>("sections");
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("makerKept");
        const QByteArray settings =
            configSection + "\"Farbe\"=\"Rot\"\n\"Tray\"=\"Ja\"\n\"Gitter\"=\"3\"\n";
        QTest::newRow("settings stored") << settings << 1 << false;
        QTest::newRow("twice in a row") << settings << 2 << false;
        QTest::newRow("maker key without settings key")
            << QByteArray("[HKEY_CURRENT_USER\\Software\\Quorvant]\n") << 2 << false;
        QTest::newRow("keys below the settings key")
            << settings + "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config\\A\\B]\n"
                          "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config\\C]\n\"X\"=\"1\"\n"
            << 1 << false;
        QTest::newRow("another program's key kept")
            << settings + "[HKEY_CURRENT_USER\\Software\\Quorvant\\Anderes]\n\"X\"=\"1\"\n"
            << 1 << true;
    }
    void removal() {
        QFETCH(QByteArray, sections);
        QFETCH(int, times);
        QFETCH(bool, makerKept);
        // A key beside the maker key, with a value of its own. It must survive every row, or
        // removal would have climbed too far up the tree.
        const QByteArray neighbour = "[HKEY_CURRENT_USER\\Software\\Nachbar]\n\"N\"=\"1\"\n";
        QVERIFY(fixtures::writeFileBytes(registryLocation(), fileHeader + neighbour + sections));
        for (int i = 0; i < times; ++i)
            store.RemoveSettings();
        const std::optional<regfile::Key> tree = storedTree();
        QVERIFY(tree);
        QVERIFY(!tree->find(configPath));
        QCOMPARE(tree->find(makerPath) != nullptr, makerKept);
        if (makerKept)
            QVERIFY(tree->find(makerPath)->subkey("Anderes")->value("X"));
        QVERIFY(tree->find({"HKEY_CURRENT_USER", "Software", "Nachbar"})->value("N"));
        // The next start finds every setting at its default.
        QCOMPARE(store.ReadSetting("Farbe"), QString());
        // Parsed again because the tree above dates from before the read; that read has put the
        // empty settings key back.
        QVERIFY(storedTree()->find(configPath));
    }

    // Removing a value also tidies up: once no value is left, the settings key and the maker key
    // go too. The last row shows that this happens even when the named value was not there.
    void removeOneSetting_data() {
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("left"); // empty: no maker key remains
        QTest::newRow("others stay")
            << QByteArray("\"Farbe\"=\"Rot\"\n\"Tray\"=\"Ja\"\n\"Gitter\"=\"3\"\n") << "Gitter"
            << QStringList{"Farbe", "Tray"};
        QTest::newRow("name without regard to case")
            << QByteArray("\"Farbe\"=\"Rot\"\n\"Tray\"=\"Ja\"\n") << "tray" << QStringList{"Farbe"};
        QTest::newRow("last value takes the maker key")
            << QByteArray("\"Tray\"=\"Ja\"\n") << "Tray" << QStringList{};
        QTest::newRow("missing value, empty key") << QByteArray() << "Gitter" << QStringList{};
    }
    void removeOneSetting() {
        QFETCH(QByteArray, values);
        QFETCH(QString, removed);
        QFETCH(QStringList, left);
        QVERIFY(fixtures::writeFileBytes(registryLocation(), fileHeader + configSection + values));
        store.RemoveSetting(removed);
        const std::optional<regfile::Key> tree = storedTree();
        QVERIFY(tree);
        QCOMPARE(tree->find(makerPath) != nullptr, !left.isEmpty());
        // With nothing left there is no settings key to look into, and find() would give a null
        // pointer below.
        if (left.isEmpty())
            return;
        QStringList names;
        for (const regfile::Value& value : tree->find(configPath)->values)
            names.append(value.name);
        QCOMPARE(names, left);
    }

    // The named settings write the stored words the program has always
    // written, and switching one off removes only its own value.
    void namedWrites_data() {
        // Each write is coded as kind and number, such as "scheme:3", so that one test function
        // can serve three setters. Zero for tray or width means switching off, and the value must
        // then disappear instead of being stored as a word.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QStringList>("after"); // "name=text", in stored order
        const QStringList words{"Weiss", "Schwarz", "Grau",  "Rot",
                                "Gelb",  "Blau",    "Gruen", "Violett"};
        // The position in the list is the scheme number: 0 is stored as "Weiss", 3 as "Rot" and 7
        // as "Violett". Reordering the words would change what existing files mean.
        for (int scheme = 0; scheme < words.size(); ++scheme)
            QTest::addRow("scheme %d", scheme) << QByteArray() << QString("scheme:%1").arg(scheme)
                                               << QStringList{"Farbe=" + words[scheme]};
        QTest::newRow("scheme replaced")
            << QByteArray("\"Farbe\"=\"rot\"\n") << "scheme:3" << QStringList{"Farbe=Rot"};
        QTest::newRow("tray on") << QByteArray() << "tray:1" << QStringList{"Tray=Ja"};
        QTest::newRow("tray off keeps the others")
            << QByteArray("\"Farbe\"=\"Rot\"\n\"Tray\"=\"Ja\"\n\"Gitter\"=\"2\"\n") << "tray:0"
            << QStringList{"Farbe=Rot", "Gitter=2"};
        for (int width = 1; width <= 5; ++width)
            QTest::addRow("width %d", width) << QByteArray() << QString("width:%1").arg(width)
                                             << QStringList{"Gitter=" + QString::number(width)};
        QTest::newRow("no lines keeps the others")
            << QByteArray("\"Farbe\"=\"Rot\"\n\"Gitter\"=\"4\"\n") << "width:0"
            << QStringList{"Farbe=Rot"};
        QTest::newRow("no lines, nothing else stored")
            << QByteArray("\"Gitter\"=\"4\"\n") << "width:0" << QStringList{};
    }
    void namedWrites() {
        QFETCH(QByteArray, before);
        QFETCH(QString, write);
        QFETCH(QStringList, after);
        QVERIFY(fixtures::writeFileBytes(registryLocation(), fileHeader + configSection + before));
        const QString what = write.section(':', 0, 0);
        const int number = write.section(':', 1).toInt();
        if (what == "scheme")
            setColourScheme(store, std::size_t(number));
        else if (what == "tray")
            setTrayStart(store, number != 0);
        else
            setGridLineWidth(store, number);
        const std::optional<regfile::Key> tree = storedTree();
        QVERIFY(tree);
        const regfile::Key* config = tree->find(configPath);
        QStringList stored;
        // Switching off the last setting removes the key itself. The list then stays empty, which
        // is what such a row expects.
        if (config)
            for (const regfile::Value& value : config->values)
                stored.append(value.name + '=' + registryStringText(value.data));
        QCOMPARE(stored, after);
    }

    // What the named reads give, and what the stored words stand for: only
    // the exact words count, and a value of the wrong type is the store's error
    // (the text then stays empty, as nothing stored).
    void namedReads_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("read"); // colour, tray, width; or their errors
        QTest::addColumn<int>("scheme");       // -1: none
        QTest::addColumn<bool>("inTray");
        QTest::addColumn<int>("width"); // 0: none
        // Nothing stored counts as scheme 0, the same as "Weiss", whereas a word that is not known
        // exactly, such as "gruen" below, gives no scheme. The two cases must stay apart.
        QTest::newRow("nothing stored")
            << QByteArray() << QStringList{"", "", ""} << 0 << false << 0;
        QTest::newRow("the program's words")
            << QByteArray("\"Farbe\"=\"Gruen\"\n\"Tray\"=\"Ja\"\n\"Gitter\"=\"4\"")
            << QStringList{"Gruen", "Ja", "4"} << 6 << true << 4;
        QTest::newRow("other case")
            << QByteArray("\"Farbe\"=\"gruen\"\n\"Tray\"=\"JA\"\n\"Gitter\"=\"4\"")
            << QStringList{"gruen", "JA", "4"} << -1 << false << 4;
        // A width is a single digit from 1 to 5. "45" is refused as a whole and not read as 4, and
        // the blanks around "Rot" and "Ja" are kept, so neither word matches.
        QTest::newRow("blanks and more digits")
            << QByteArray("\"Farbe\"=\" Rot\"\n\"Tray\"=\"Ja \"\n\"Gitter\"=\"45\"")
            << QStringList{" Rot", "Ja ", "45"} << -1 << false << 0;
        QTest::newRow("width out of range")
            << QByteArray("\"Farbe\"=\"Weiss\"\n\"Tray\"=\"Nein\"\n\"Gitter\"=\"0\"")
            << QStringList{"Weiss", "Nein", "0"} << 0 << false << 0;
        QTest::newRow("not strings")
            << QByteArray("\"Farbe\"=dword:00000001\n\"Tray\"=hex:01\n\"Gitter\"=dword:00000003")
            << QStringList{"Invalid data type for 'Farbe'", "Invalid data type for 'Tray'",
                           "Invalid data type for 'Gitter'"}
            << 0 << false << 0;
    }
    void namedReads() {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, read);
        QFETCH(int, scheme);
        QFETCH(bool, inTray);
        QFETCH(int, width);
        QVERIFY(fixtures::writeFileBytes(registryLocation(),
                                         fileHeader + configSection + lines + "\n"));
        QStringList got;
        QStringList texts; // a failed read leaves its text empty
        // The readers stand in the order of the expected list: colour, tray, width. Each error is
        // caught on its own, so one bad value does not keep the others from being read.
        for (QString (*reader)(SettingsStore&) : {&colourScheme, &trayStart, &gridLineWidth}) {
            QString text;
            const QString error = errorOf([&] { text = reader(store); });
            got.append(error.isEmpty() ? text : error);
            texts.append(text);
        }
        QCOMPARE(got, read);
        const std::optional<std::size_t> restored = schemeToRestore(texts[0]);
        // Scheme 0 is a real scheme, so "none" needs -1 here. For the width 0 is free to mean
        // none, since it is not a valid width.
        QCOMPARE(restored ? int(*restored) : -1, scheme);
        QCOMPARE(startsInTray(texts[1]), inTray);
        QCOMPARE(lineWidthOf(texts[2]).value_or(0), width);
    }

    void removalWithoutStoreWritesNothing() {
        // Unlike a read, a removal that finds no store must not create one, neither the first time
        // nor the second.
        store.RemoveSettings();
        store.RemoveSettings();
        QVERIFY(!QFile::exists(registryLocation()));
    }

    // --- faults: the file is always the old or the new one, never lost ---

    // A file that can't be parsed: reads leave it as it is and find
    // nothing; the first change keeps it aside, says where once, and writes
    // a new file.
    void corruptFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("earlierCopy");
        const QByteArray values = "\"Farbe\"=\"Blau\"\n\"Gitter\"=\"3\"\n";
        // The length is given because the bytes contain NULs; without it the array would end at
        // the first of them.
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("cut off in a value")
            << fileHeader + configSection + "\"Tray\"=\"Ja\"\n\"Farbe\"=\"Gr" << false;
        QTest::newRow("missing quote")
            << fileHeader + configSection + "\"Farbe\"=\"Blau\n\"Gitter\"=\"3\"\n"
            << false;
        // The rows from here on carry well-formed values ahead of the trouble, yet reads must find
        // nothing: a file counts as a whole or not at all. This one nests 600 keys, which a parser
        // that recurses without a limit would pay for with its stack.
        QByteArray deep = fileHeader + configSection + values + "[HKEY_CURRENT_USER";
        for (int i = 0; i < 600; ++i)
            deep += "\\k";
        QTest::newRow("600 levels") << deep + "]\n" << false;
        QTest::newRow("17 MB") << fileHeader + configSection + values + "; " +
                                      QByteArray(17 << 20, 'x') + "\n"
                               << false;
        // The only bad line comes after 2000 sound sections, so a check of just the beginning
        // would let the file pass, and the next write would then drop whatever follows the point
        // where parsing stopped.
        QByteArray farAway = fileHeader + configSection + values;
        for (int i = 0; i < 2000; ++i)
            farAway += "[HKEY_CURRENT_USER\\Software\\Andere\\K" + QByteArray::number(i) + "]\n";
        QTest::newRow("fault 86 KB below the settings") << farAway + "\"Wert\"=1\n" << false;
        QTest::newRow("earlier copy kept") << QByteArray("kaputt") << true;
    }
    void corruptFileIsKeptAside() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, earlierCopy);
        QVERIFY(fixtures::writeFileBytes(registryLocation(), bytes));
        // Others may not read it, nor its copy.
        const auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ReadUser | QFileDevice::WriteUser |
                                 QFileDevice::ReadGroup;
        // Owner read and write plus group read. The User flags belong to the mode because
        // permissions() also reports the rights of the current user, and the copy's permissions
        // are compared as a whole further down.
        QVERIFY(QFile::setPermissions(registryLocation(), privateMode));
        const QString firstCopy = registryLocation() + ".bad";
        if (earlierCopy)
            QVERIFY(fixtures::writeFileBytes(firstCopy, "alt"));
        // Taken before the reads, to show that they add nothing to the folder: no lock, no copy
        // and no new file.
        const QStringList before = filesInStoreFolder();
        QCOMPARE(store.ReadSetting("Farbe"), QString());
        QCOMPARE(store.ReadSetting("Tray"), QString());
        QCOMPARE(store.ReadSetting("Gitter"), QString());
        QCOMPARE(fixtures::fileBytes(registryLocation()), bytes);
        QCOMPARE(filesInStoreFolder(), before);

        // The first change is what sets the bad file aside. If a copy from earlier is already
        // there, the new one gets the number 2, so that neither content is lost.
        store.WriteSetting("Farbe", "Rot");
        const QString copy = earlierCopy ? storeFolder() + "/registry.reg-2.bad" : firstCopy;
        QCOMPARE(fixtures::fileBytes(copy), bytes);
        QCOMPARE(QFile::permissions(copy), privateMode);
        if (earlierCopy)
            QCOMPARE(fixtures::fileBytes(firstCopy), QByteArray("alt"));
        QCOMPARE(shownErrors.size(), 1);
        QVERIFY2(shownErrors.first().contains(copy), qPrintable(shownErrors.first()));
        QVERIFY(storedTree());
        QCOMPARE(store.ReadSetting("Farbe"), QString("Rot"));
        // The file now parses, so a second write must show no further box and make no further
        // copy.
        store.WriteSetting("Tray", "Ja");
        QCOMPARE(shownErrors.size(), 1);
        QCOMPARE(filesInStoreFolder().filter(".bad").size(), earlierCopy ? 2 : 1);
    }

    // Temporary files of writers killed before their rename go with the
    // next write; other files stay.
    void staleTemporariesAreRemoved() {
        store.WriteSetting("Farbe", "Gruen");
        // A leftover is recognised by a leading dot, the store's file name and exactly six more
        // characters. The names in the other list each miss this: one has eight characters at the
        // end, one lacks the dot, one is unrelated.
        const QStringList stale{".registry.reg.AbC123", ".registry.reg.zz9ZZ0"};
        const QStringList others{".registry.reg.toolong7", "registry.reg.Ab1234", "notiz.txt"};
        for (const QString& name : stale + others)
            QVERIFY(fixtures::writeFileBytes(storeFolder() + "/" + name, "x"));
        // The link's name fits the pattern, but it is not a regular file and must therefore stay,
        // as must the file it points to.
        QVERIFY(QFile::link(storeFolder() + "/notiz.txt", storeFolder() + "/.registry.reg.Link00"));
        store.WriteSetting("Farbe", "Rot");
        QStringList left = filesInStoreFolder();
        // The store's own files are taken out before comparing; whether a lock file is still
        // present does not matter here.
        left.removeAll("registry.reg");
        left.removeAll("registry.reg.lock");
        QStringList expected = others + QStringList{".registry.reg.Link00"};
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
        QCOMPARE(store.ReadSetting("Farbe"), QString("Rot"));
    }

    // Something that is not a readable file where the store lives: reads
    // find nothing, writes are refused, and it is left alone.
    void unreadableStore_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("FIFO") << "fifo";
    }
    void unreadableStore() {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(storeFolder()));
        const QByteArray path = registryLocation().toLocal8Bit();
        // Opening a FIFO for reading normally blocks until someone opens it for writing. The store
        // has to notice what kind of entry it is first, or this test would hang.
        if (kind == "folder")
            QVERIFY(QDir().mkdir(registryLocation()));
        else
            QCOMPARE(mkfifo(path.constData(), 0600), 0);
        QCOMPARE(store.ReadSetting("Farbe"), QString());
        QCOMPARE(errorOf([this] { store.WriteSetting("Farbe", "Rot"); }),
                 QString("Failed to set data for 'Farbe'"));
        // No error is expected here although nothing can be removed: an exception would fail the
        // test. The list below then shows that the attempts left neither a lock nor a copy.
        store.RemoveSettings();
        QCOMPARE(filesInStoreFolder(), QStringList{"registry.reg"});
        QCOMPARE(QFileInfo(registryLocation()).isDir(), kind == "folder");
    }

    void fileWithoutReadPermission() {
        store.WriteSetting("Farbe", "Rot");
        const QByteArray old = fixtures::fileBytes(registryLocation());
        // Everybody may enter the folders and write in the store's folder:
        // only the file's own permission, write but not read, stands in the way.
        const auto enter = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                           QFile::ReadOther | QFile::ExeOther;
        // A temporary folder is open to its owner only, so without this the child would already be
        // stopped on the way to the file.
        for (const QString& path : {folder->path(), folder->path() + "/.config"})
            QVERIFY(QFile::setPermissions(path, enter));
        QVERIFY(QFile::setPermissions(storeFolder(), enter | QFile::WriteOther));
        QVERIFY(QFile::setPermissions(registryLocation(), QFile::WriteOwner | QFile::WriteOther));
        const Child child = runChild({"stranger"});
        QCOMPARE(child.exitCode, 0);
        QCOMPARE(child.facts.value("read"), QString());
        QCOMPARE(child.facts.value("error"), QString("Failed to set data for 'Farbe'"));
        // The parent needs read permission again before it can compare the bytes, unless it runs
        // as root.
        QVERIFY(QFile::setPermissions(registryLocation(), QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(fixtures::fileBytes(registryLocation()), old);
        QCOMPARE(filesInStoreFolder(), QStringList{"registry.reg"});
    }

    void killedWriterLeavesWholeFile() {
        std::optional<QTemporaryDir> memory;
        useFolderInMemory(memory);
        store.WriteSetting("Farbe", "Gruen");
        store.WriteSetting("Tray", "Ja");
        // Each round kills a new writer after 0 to 29 ms, so that the kills fall on different
        // moments of a write. From the second round on, the new writer must also get past whatever
        // lock the one before left behind.
        for (int round = 0; round < 20; ++round) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), {"--child", "forever"});
            QVERIFY(writer.waitForReadyRead(60000));
            QVERIFY(writer.readAllStandardOutput().startsWith("ready=yes"));
            const int delay = QRandomGenerator::global()->bounded(30);
            QTest::qSleep(delay);
            writer.kill();
            QVERIFY(writer.waitForFinished(60000));
            const QString when = QString("round %1, killed after %2 ms").arg(round).arg(delay);
            QVERIFY2(storedTree(), qPrintable(when));
            // These two were stored before the first round and each of the child's writes carries
            // them along, so losing either would mean that a write had started from an incomplete
            // file.
            QCOMPARE(store.ReadSetting("Farbe"), QString("Gruen"));
            QCOMPARE(store.ReadSetting("Tray"), QString("Ja"));
            QVERIFY2(isCounterText(store.ReadSetting("Zaehler")), qPrintable(when));
        }
        // The next write takes over a lock the killed writer left behind.
        store.WriteSetting("Farbe", "Rot");
        QCOMPARE(store.ReadSetting("Farbe"), QString("Rot"));
        QVERIFY(!QFile::exists(registryLocation() + ".lock"));
    }

    // Another copy holds the store's lock, and the settings key is missing:
    // the reads at start wait about a second in all, create nothing and give
    // the defaults; a write waits its full time and then fails.
    void heldLockDelaysTheStartBriefly() {
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {"--child", "hold"});
        QVERIFY(holder.waitForReadyRead(60000));
        QVERIFY(holder.readAllStandardOutput().startsWith("ready=yes"));
        QElapsedTimer clock;
        clock.start();
        const QString first = store.ReadSetting("Farbe");
        const qint64 firstRead = clock.elapsed();
        const QString tray = store.ReadSetting("Tray");
        const QString lines = store.ReadSetting("Gitter");
        const qint64 allReads = clock.elapsed();
        QVERIFY(first.isEmpty() && tray.isEmpty() && lines.isEmpty());
        // The first read may use up the waiting time, but the later ones must not wait as long
        // again: three full waits of a second would come to 3000 ms and break the second limit.
        // The limits leave room for a slow machine.
        QVERIFY2(firstRead < 2500 && allReads < 3000,
                 qPrintable(QString("%1 ms, %2 ms").arg(firstRead).arg(allReads)));
        QVERIFY(!QFile::exists(registryLocation()));
        QVERIFY_THROWS_EXCEPTION(PlatformError, store.WriteSetting("Farbe", "Rot"));
        QVERIFY(!QFile::exists(registryLocation()));
        // The killed holder does not release its lock, so the read below works only because a lock
        // whose process is gone can be taken over.
        holder.kill();
        QVERIFY(holder.waitForFinished(60000));
        // Once the lock is free, reading creates the key again as usual.
        QVERIFY(store.ReadSetting("Farbe").isEmpty());
        QVERIFY(storedTree() && storedTree()->find(configPath));
    }

    // Each write puts the whole file in place anew. If a writer read the old content before
    // holding the lock, it would store a tree without the value the other had just added, and
    // fewer than 400 values would be left.
    void twoWritersKeepAllValues() {
        std::optional<QTemporaryDir> memory;
        useFolderInMemory(memory);
        const QString program = QCoreApplication::applicationFilePath();
        QProcess first;
        QProcess second;
        first.start(program, {"--child", "many", "A", "200"});
        second.start(program, {"--child", "many", "B", "200"});
        // Both are already running when the wait for the first begins, so they compete for the
        // lock.
        for (QProcess* writer : {&first, &second}) {
            QVERIFY(writer->waitForFinished(120000));
            QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer->exitCode(), 0);
        }
        const std::optional<regfile::Key> tree = storedTree();
        QVERIFY(tree);
        const regfile::Key* config = tree->find(configPath);
        QCOMPARE(config->values.size(), size_t(400));
        for (const QString prefix : {"A", "B"}) {
            for (int i = 0; i < 200; ++i) {
                const regfile::Value* value = config->value(prefix + QString::number(i));
                QVERIFY2(value, qPrintable(prefix + QString::number(i)));
                QCOMPARE(registryStringText(value->data), prefix);
            }
        }
    }

    // A disk of four pages, filled up but for the given number of pages.
    void fullDisk_data() {
        QTest::addColumn<bool>("corrupt");
        QTest::addColumn<int>("freePages");
        QTest::newRow("no room at all") << false << 0;
        QTest::newRow("room for the lock only") << false << 1;
        QTest::newRow("corrupt file, no room") << true << 0;
        QTest::newRow("corrupt file, room for the lock only") << true << 1;
    }
    void fullDisk() {
        QFETCH(bool, corrupt);
        QFETCH(int, freePages);
        // The child mounts its small disk over this case's folder, where the parent can't see it.
        // What happened on it is therefore known only from the reported facts.
        const Child child =
            runChild({"full", folder->path(), corrupt ? "1" : "0", QString::number(freePages)});
        if (child.exitCode == childSkipped)
            QSKIP("needs a private mount namespace (root)");
        QCOMPARE(child.exitCode, 0);
        QCOMPARE(child.facts.value("error"), QString("Failed to set data for 'Farbe'"));
        QCOMPARE(child.facts.value("intact"), QString("yes"));
        // Holds for the corrupt file too: with no room for its copy or for the new file, it stays
        // under its own name, without a half-written copy or a lock beside it.
        QCOMPARE(child.facts.value("files"), QString("registry.reg"));
    }

    void readOnlyFolder_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("settings stored") << true;
        QTest::newRow("nothing stored") << false;
    }
    void readOnlyFolder() {
        QFETCH(bool, stored);
        const Child child = runChild({"readonly", folder->path(), stored ? "1" : "0"});
        if (child.exitCode == childSkipped)
            QSKIP("needs a private mount namespace (root)");
        QCOMPARE(child.exitCode, 0);
        QCOMPARE(child.facts.value("error"), QString("Failed to set data for 'Farbe'"));
        // Where nothing is stored, the read would normally create the key. Here it can't, and must
        // still give empty text without an error, since the child does not catch one from this
        // read and would end with code 1.
        QCOMPARE(child.facts.value("read"), stored ? QString("Rot") : QString());
        QCOMPARE(child.facts.value("intact"), QString("yes"));
    }

private:
    // Optional so that each case can have a new one; resetting it deletes the folder with all its
    // content.
    std::optional<QTemporaryDir> folder;
    QByteArray oldHome;
    // Emptied by init(), so the counts in a test refer to that row alone.
    QStringList shownErrors;
    SettingsStore store;
};

// Started with "--child <job> …" the program is one of the fault tests'
// writers, not the test.
int main(int argc, char** argv) {
    // Decided before any application object exists, because some children must change their mounts
    // first and none of them needs a display. The count guarantees the job name that childMain
    // reads.
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    // The full application class is needed because one test builds the main window with its
    // labels.
    QApplication app(argc, argv);
    SettingsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
