// The packed and sealed images: a round trip byte for byte, the wrong pass phrase told apart from a
// damaged image, bounds on what a file may ask for, and the documented format read by another program.

#include "helpers/BackupImage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace helpers;

namespace {

// A file that cannot be opened reads as empty, so comparing the result with non-empty expected
// bytes fails for a missing file too.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function and returns only from this helper; the test is marked failed,
// but its caller carries on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class BackupImage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Compressible text and random bytes, so both the deflater's paths run.
        QByteArray bytes = QByteArray("company ledger line\n").repeated(40000);
        // The text is 20 bytes times 40000, or 800000, and with the noise the file holds 1100000
        // bytes. The fixed seed makes the noise the same on each run.
        QByteArray noise(300000, 0);
        QRandomGenerator rng(7);
        for (char& c : noise)
            c = char(rng.bounded(256));
        original = bytes + noise;
        source = dir.filePath(QStringLiteral("Acme.tfmb"));
        writeAll(source, original);
        packed = source + QStringLiteral(".img");
        sealed = source + QStringLiteral(".tallyfoldbackup");
        ASSERT_TRUE(PackFile(source, packed));
        ASSERT_TRUE(SealImage(packed, sealed, "right phrase"));
        // Opened files go to a folder of their own, apart from the source and the images, so
        // volumeEmpty() shows whether an attempt left anything behind.
        volume = dir.filePath(QStringLiteral("volume"));
        QDir().mkpath(volume);
    }
    OpenResult open(const QString& path, const QByteArray& phrase = "right phrase") {
        // OpenImage reports the restored file's name through the last argument, which the tests
        // then read from the fixture.
        return OpenImage(path, phrase, volume, &name);
    }
    bool volumeEmpty() const { return QDir(volume).isEmpty(); }

    QTemporaryDir dir;
    QByteArray original;
    QString source, packed, sealed, volume, name;
};

TEST_F(BackupImage, OpensToTheSameFileUnderItsName) {
    ASSERT_EQ(open(sealed), OpenResult::Opened);
    EXPECT_EQ(name, QStringLiteral("Acme.tfmb"));
    EXPECT_EQ(readAll(QDir(volume).filePath(name)), original);
    // Compressed: the text part shrinks.
    EXPECT_LT(QFile(sealed).size(), original.size());
}

TEST_F(BackupImage, AWrongPassPhraseIsToldApartFromDamage) {
    EXPECT_EQ(open(sealed, "wrong phrase"), OpenResult::WrongPassPhrase);
    EXPECT_TRUE(volumeEmpty());
    const QByteArray good = readAll(sealed);
    struct Case {
        // Each change receives its own copy of the good image, so damage from one case does not
        // carry over to the next.
        const char* what;
        std::function<QByteArray(QByteArray)> change;
    };
    const Case cases[] = {
        {"a flipped byte of the ciphertext",
         [](QByteArray b) {
             // Exclusive-or with 1 flips one bit, so the byte is sure to differ from the original
             // whatever it was.
             b[200] = char(b[200] ^ 1);
             return b;
         }},
        {"a flipped byte of the tag",
         [](QByteArray b) {
             b[b.size() - 1] = char(b[b.size() - 1] ^ 1);
             return b;
         }},
        {"a short file", [](QByteArray b) { return b.left(b.size() - 40); }},
        {"the header alone", [](QByteArray b) { return b.left(kSealedHeaderBytes); }},
        {"another magic",
         [](QByteArray b) {
             b[0] = 'X';
             return b;
         }},
        {"a cost above the bound",
         [](QByteArray b) {
             b[5] = char(21);
             return b;
         }},
        {"a block size above the bound",
         [](QByteArray b) {
             b[6] = char(17);
             return b;
         }},
        {"a stated length above 4 GiB",
         [](QByteArray b) {
             // The stated length fills bytes 68 to 75, high byte first. 0x10 in the top byte alone
             // means 2 to the power of 60, far above the bound.
             b[68] = char(0x10);
             return b;
         }},
        {"a stated length one byte short",
         [](QByteArray b) {
             b[75] = char(b[75] - 1);
             return b;
         }},
        {"trailing bytes", [](QByteArray b) { return b + QByteArray(20, 'z'); }},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("changed"));
        writeAll(path, c.change(good));
        EXPECT_EQ(open(path), OpenResult::Damaged) << c.what;
        // All cases share one output folder, so even a partly written file from a refused image is
        // caught here.
        EXPECT_TRUE(volumeEmpty()) << c.what;
    }
}

TEST_F(BackupImage, APackedNameThatLeavesTheFolderIsRefused) {
    // A packed image naming "../x", sealed under the right key, opens nothing outside the folder.
    QByteArray evil("TFPK\x01\x00\x00\x04", 8);
    // Explicit lengths keep the NUL bytes, at which a plain C string would end. The first 8 bytes
    // close with the name length 4, these 8 give the content length 3, and then come "../x" and
    // "abc", 23 bytes in all.
    evil += QByteArray("\0\0\0\0\0\0\0\x03", 8) + "../x" + "abc";
    const QString evilPacked = dir.filePath(QStringLiteral("evil.img"));
    writeAll(evilPacked, evil);
    const QString evilSealed = dir.filePath(QStringLiteral("evil.sealed"));
    // Sealing with the right phrase makes the outer layer valid, so the refusal has to come from
    // the name inside.
    ASSERT_TRUE(SealImage(evilPacked, evilSealed, "right phrase"));
    EXPECT_EQ(open(evilSealed), OpenResult::Damaged);
    // Seen from the volume folder, "../x" would be this path in the fixture's folder.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
    EXPECT_TRUE(volumeEmpty());
    EXPECT_FALSE(IsPlainFileName(QStringLiteral("a/b")));
    EXPECT_FALSE(IsPlainFileName(QStringLiteral("..")));
    EXPECT_FALSE(IsPlainFileName(QStringLiteral("a\nb")));
    // Dots inside a name are allowed; it is the separator, the parent folder and the control
    // character above that are refused.
    EXPECT_TRUE(IsPlainFileName(QStringLiteral("Acme.old.tfmb")));
}

TEST_F(BackupImage, AnotherProgramOpensItFromTheDocumentedFormat) {
    const QString script = QStringLiteral(TF_SOURCE_DIR "/tests/helpers/open_backup_image.py");
    const QString out = dir.filePath(QStringLiteral("restored"));
    QProcess python;
    python.start(QStringLiteral("python3"), {script, sealed, out});
    ASSERT_TRUE(python.waitForStarted(10000));
    // The pass phrase goes on standard input, as a user would type it.
    python.write("right phrase\n");
    // Closing the channel sends the buffered phrase and then end of input, so the script cannot
    // sit waiting for more.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(readAll(QDir(out).filePath(QStringLiteral("Acme.tfmb"))), original);
}

} // namespace
