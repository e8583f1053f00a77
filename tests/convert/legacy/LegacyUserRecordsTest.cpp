// The user records of the other edition's files: the record cipher against the openssl command, the
// fillers of names and passwords with their check, and the password digest against sha1sum.

#include "convert/legacy/LegacyUserRecords.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace convert;

// The bytes through a command's standard input; empty when the command cannot run.
QByteArray run(const QString& program, const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return {};
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished() || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

QByteArray desOf(const QByteArray& block, const QByteArray& keyHex) {
    return run(QStringLiteral("openssl"),
               {"enc", "-des-ecb", "-nopad", "-provider", "legacy", "-provider", "default", "-K",
                QString::fromLatin1(keyHex)},
               block);
}

QByteArray biased(QByteArray body) {
    APrefUserCallback::Bias(reinterpret_cast<uint8_t*>(body.data()), size_t(body.size()));
    return body;
}

TEST(LegacyUserRecords, StoredRecordIsEncipheredAsTheCommandDoes) {
    // The creation time in machine order, twice: the same key from a big-endian preference record.
    const QByteArray key = "7856341278563412";
    APrefUserCallback callback;
    for (int length : {9, 12, 12}) {
        if (length == 9)
            SetCreateTime(0x12345678, 1);
        else
            SetCreateTime(0x78563412, 2);
        QByteArray record(length, '\0');
        record[0] = 5;
        for (int i = 1; i < length; ++i)
            record[i] = char('A' + i);
        QByteArray stored = record;
        ASSERT_TRUE(callback.CallBeforeWrite(stored.data(), uint32_t(stored.size())));
        EXPECT_EQ(stored[0], 5); // the version stays as it is
        const QByteArray body = biased(record.mid(1));
        const QByteArray block = desOf(body.left(8), key);
        if (block.isEmpty())
            GTEST_SKIP() << "the openssl command with its legacy provider is not available";
        EXPECT_EQ(stored.mid(1, 8).toHex(), block.toHex()) << length;
        for (int i = 9; i < length; ++i)
            EXPECT_EQ(uint8_t(stored[i]), uint8_t(~uint8_t(body[i - 1]))) << i;
        ASSERT_TRUE(callback.CallAfterRead(stored.data(), uint32_t(stored.size())));
        EXPECT_EQ(stored, record);
    }
    // Records of version 4 and earlier are left as stored.
    QByteArray old(12, 'x');
    old[0] = 4;
    const QByteArray copy = old;
    callback.CallAfterRead(old.data(), uint32_t(old.size()));
    EXPECT_EQ(old, copy);
}

void setText(uint8_t* field, const char* text) {
    std::memset(field, 0, 30);
    std::memcpy(field, text, std::strlen(text));
}

TEST(LegacyUserRecords, FillersCarryTheirCheck) {
    uint8_t field[30];
    setText(field, "short");
    MangleString(field);
    unsigned sum = 0;
    for (int p = 6; p <= 28; ++p)
        sum += field[p] + unsigned(p);
    EXPECT_EQ(field[29], uint8_t(sum));
    DeMangleString(field, true);
    EXPECT_STREQ(reinterpret_cast<const char*>(field), "short");
    for (int p = 6; p < 30; ++p)
        EXPECT_EQ(field[p], 0) << p;

    const char* twentyEight = "abcdefghijklmnopqrstuvwxyz12";
    setText(field, twentyEight);
    field[29] = 77;
    MangleString(field);
    EXPECT_EQ(field[29], 0);
    DeMangleString(field, true);
    EXPECT_STREQ(reinterpret_cast<const char*>(field), twentyEight);

    // A damaged check leaves the one-character text of byte 1.
    setText(field, "secret");
    MangleString(field);
    field[29] = uint8_t(field[29] + 1);
    DeMangleString(field, true);
    EXPECT_EQ(field[0], 1);
    EXPECT_EQ(field[1], 0);

    // The old rule clears without checking.
    setText(field, "abc");
    field[10] = 9, field[29] = 3;
    DeMangleString(field, false);
    EXPECT_EQ(field[10], 0);
    EXPECT_EQ(field[29], 0);
}

TEST(LegacyUserRecords, UserFieldsRoundTrip) {
    SetCreateTime(123456789, 1);
    UserDiskType user;
    user.version = 4;
    setText(user.name, "Admin");
    setText(user.password, "a password of 28 characters!");
    user.permissions.owner = 1;
    UserDiskType stored = user;
    ASSERT_TRUE(PrepareToEncryptOrDecrypt(0));
    EncryptUser(stored);
    EXPECT_NE(std::memcmp(stored.name, user.name, 30), 0);
    ASSERT_TRUE(PrepareToEncryptOrDecrypt(1));
    DecryptUser(stored);
    EXPECT_STREQ(reinterpret_cast<const char*>(stored.name), "Admin");
    EXPECT_STREQ(reinterpret_cast<const char*>(stored.password), "a password of 28 characters!");
    EXPECT_EQ(stored.permissions.owner, 1);
    EXPECT_TRUE(DeManglePermissions(stored));
}

TEST(LegacyUserRecords, PasswordDigestIsTheMarkerAndSha1) {
    const struct {
        QByteArray name, password;
    } cases[] = {{"Admin", "secret"},
                 {"Admin", QByteArray("\x06starts like a digest", 21)},
                 {QByteArray(40, 'n'), QByteArray(40, 'p')}};
    for (const auto& c : cases) {
        std::array<uint8_t, 20> hash{};
        ASSERT_TRUE(HashTallyfoldPassword(c.name, c.password, &hash));
        const QByteArray sum = run(QStringLiteral("sha1sum"), {}, (c.name + c.password).left(59));
        if (sum.isEmpty())
            GTEST_SKIP() << "sha1sum is not available";
        EXPECT_EQ(hash[0], 6);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(hash.data() + 1), 19).toHex(), sum.left(38));
    }
}

} // namespace

namespace {

// Without the old cipher (its provider missing) no user record goes out or comes in readable.
TEST(LegacyUserRecords, NothingPassesWithoutTheCipher) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("OPENSSL_MODULES", "/nonexistent-provider-folder", 1);
            convert::SetCreateTime(42, 1);
            QByteArray record(20, 'u');
            record[0] = 5;
            convert::APrefUserCallback callback;
            const bool wrote = callback.CallBeforeWrite(record.data(), uint32_t(record.size()));
            const bool read = callback.CallAfterRead(record.data(), uint32_t(record.size()));
            // _Exit: the child skips the exit handlers, where the cipher library's failed provider load
            // would be reported as leaked.
            std::_Exit(!wrote && !read && record == QByteArray(20, 'u').replace(0, 1, "\x05") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
