// The icon hash against the standard's examples and Qt's own SHA-256, with
// the bytes handed in pieces that fall across block boundaries.

#include "engine/sha256.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

using namespace zendrilo;

namespace {

// An empty message never enters the loop, so its digest is that of a hash given no bytes at all.
// The last piece is cut to what is left: ten bytes in pieces of seven go in as seven and three.
// piece must be above zero, or the loop would not advance.
QByteArray digestOf(const QByteArray& bytes, qsizetype piece) {
    Sha256 hash;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        hash.add(std::span<const char>(bytes.constData() + at,
                                       size_t(std::min(piece, bytes.size() - at))));
    return QByteArray::fromStdString(Sha256::hex(hash.finish()));
}

} // namespace

class Sha256Test : public QObject {
    Q_OBJECT

private slots:
    void standardExamples_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("empty")
            << QByteArray()
            << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("abc")
            << QByteArray("abc")
            << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        QTest::newRow("two blocks")
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        QTest::newRow("a million a")
            << QByteArray(1000000, 'a')
            << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    }
    void standardExamples() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, digest);
        QCOMPARE(digestOf(message, std::max<qsizetype>(message.size(), 1)), digest);
        // Seven does not divide the 64-byte block, so some pieces straddle a boundary: the tenth
        // holds bytes 63 to 69. The hash must carry what is left of one add into the next.
        QCOMPARE(digestOf(message, 7), digest);
    }

    // Every length around the padding's edges (55, 56, 63, 64 ...), in
    // pieces of every size up to past a block.
    void everyLengthInPieces() {
        // The fixed seed gives the same bytes on every run, so a failing length can be repeated.
        QRandomGenerator random(20270105);
        for (int length = 0; length <= 200; ++length) {
            QByteArray bytes(length, '\0');
            for (char& c : bytes)
                c = char(random.bounded(256));
            // toHex writes lower-case digits, so Sha256::hex has to do so as well for the two to
            // match byte for byte.
            const QByteArray expected =
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
            for (const qsizetype piece : {1, 3, 55, 63, 64, 65, 128, 1000})
                QVERIFY2(
                    digestOf(bytes, piece) == expected,
                    qPrintable(QStringLiteral("length %1, pieces of %2").arg(length).arg(piece)));
        }
    }
};

QTEST_GUILESS_MAIN(Sha256Test)
#include "tst_sha256.moc"
