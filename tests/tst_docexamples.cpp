// The documents' examples run as written, against the programs just built,
// and each --help names the options its manual page lists.
#include "fixtures/realdisplay.h"
#include "fixtures/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString source = QStringLiteral(ZENDRILO_SOURCE_DIR);
const QString programs = QStringLiteral(ZENDRILO_BINARY_DIR "/cli");

// The files the examples name, from Debian's libwine package.
const QString wineFolder = QStringLiteral("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows");

QStringList lines(const QString& document) {
    QFile file(source + "/" + document);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n');
}

// README: the indented lines between "<!-- examples" and
// "<!-- end of examples -->".
QStringList readmeExamples() {
    QStringList examples;
    bool inside = false;
    for (const QString& line : lines("README.md")) {
        if (line.startsWith("<!-- examples"))
            inside = true;
        else if (line.startsWith("<!-- end of examples"))
            inside = false;
        else if (inside && line.startsWith("    "))
            examples << line.trimmed();
    }
    return examples;
}

// A manual page: the lines of the .nf block after a '.\" examples' comment,
// with roff's escapes undone as man shows them.
QStringList pageExamples(const QString& page) {
    QStringList examples;
    enum { Before, Marked, Inside } state = Before;
    for (const QString& line : lines(page)) {
        if (line.startsWith(".\\\" examples"))
            state = Marked;
        else if (state == Marked && line == ".nf")
            state = Inside;
        else if (state == Inside && line == ".fi")
            state = Before;
        else if (state == Inside)
            examples << QString(line).replace("\\-", "-").replace("\\e", "\\");
    }
    return examples;
}

const QStringList documents{"README.md", "packaging/zendrilo-cli.1",
                            "packaging/zendrilo-thumbnailer.1"};

QStringList examplesOf(const QString& document) {
    return document.endsWith(".md") ? readmeExamples() : pageExamples(document);
}

using Run = zendrilo::fixtures::ProgramRun;

Run run(const QString& program, const QStringList& args, const QString& folder = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", programs + ":" + environment.value("PATH"));
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    return zendrilo::fixtures::runToEnd(process, program, args, 120000);
}

} // namespace

class DocExamplesTest : public QObject {
    Q_OBJECT

private slots:
    // A marker that no longer finds its block would leave nothing to run.
    void everyDocumentHasExamples() {
        for (const QString& document : documents)
            QVERIFY2(!examplesOf(document).isEmpty(), qPrintable(document));
    }

    void examplesRunAsWritten_data() {
        QTest::addColumn<QString>("example");
        for (const QString& document : documents) {
            for (const QString& example : examplesOf(document))
                QTest::newRow(qPrintable(document + ": " + example)) << example;
        }
    }
    void examplesRunAsWritten() {
        QFETCH(QString, example);
        if (!QFile::exists(wineFolder + "/shell32.dll")) {
            const QString why = "the examples' files are missing: install libwine";
            if (zendrilo::fixtures::toolsRequired())
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
        // Each in a folder of its own, where it writes what it makes.
        QTemporaryDir folder;
        const Run result = run("/bin/sh", {"-euc", example}, folder.path());
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QCOMPARE(result.err, QString());
        // What it says it writes is there, and not empty.
        const QStringList words = example.split(' ', Qt::SkipEmptyParts);
        const QStringList written =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (words[1] == "list") {
            QVERIFY(!result.out.isEmpty());
            QVERIFY(written.isEmpty());
        } else {
            QVERIFY2(written.size() == 1, qPrintable(written.join(", ")));
            const QFileInfo made(folder.filePath(written.first()));
            QVERIFY(made.isDir() ? !QDir(made.filePath()).isEmpty() : made.size() > 0);
        }
    }

    // The options a manual page lists, in its SYNOPSIS and OPTIONS, are the
    // ones --help names.
    void helpNamesThePagesOptions_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("program");
        QTest::newRow("zendrilo-cli") << "packaging/zendrilo-cli.1"
                                      << "zendrilo-cli";
        QTest::newRow("zendrilo-thumbnailer") << "packaging/zendrilo-thumbnailer.1"
                                              << "zendrilo-thumbnailer";
    }
    void helpNamesThePagesOptions() {
        QFETCH(QString, page);
        QFETCH(QString, program);
        QStringList options;
        bool listed = false;
        for (const QString& line : lines(page)) {
            if (line.startsWith(".SH "))
                listed = line == ".SH SYNOPSIS" || line == ".SH OPTIONS";
            if (!listed)
                continue;
            static const QRegularExpression option(
                QStringLiteral(R"((?<![A-Za-z])\\-(\\-)?([a-z]+))"));
            for (const QRegularExpressionMatch& match : option.globalMatch(line))
                options << (match.captured(1).isEmpty() ? "-" : "--") + match.captured(2);
        }
        options.removeDuplicates();
        QVERIFY(options.contains("--help"));
        const Run help = run(programs + "/" + program, {"--help"});
        QCOMPARE(help.status, 0);
        for (const QString& name : std::as_const(options))
            QVERIFY2(help.out.contains(name), qPrintable(program + " --help lacks " + name));
    }
};

QTEST_GUILESS_MAIN(DocExamplesTest)
#include "tst_docexamples.moc"
