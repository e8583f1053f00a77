// The backup archive: the run-length coding, the writer over memory, the reader over archives of our
// writer and of hand-made writers of the other editions, and damaged archives.

#include "MemoryArchive.h"

#include "core/base/AlertService.h"
#include "maintenance/SquashProc.h"
#include "support/HeldClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace archivetest;
using namespace squash;

namespace {

// One token as it lies in the output: the code, the count and, for a literal only, the bytes
// behind it. For a run the literal stays empty. The defaulted comparison lets EXPECT_EQ compare
// whole token lists.
struct Token {
    uint16_t code;
    uint16_t count;
    std::string literal;
    bool operator==(const Token&) const = default;
};

// The tokens the writer makes of the source, fed in blocks of 1,024 bytes.
std::vector<Token> Encode(const Bytes& source) {
    Bytes out;
    // Takes each piece of output and reports success every time, so a failing output is not met
    // here.
    RunLengthEncoder encoder([&](const uint8_t* b, size_t n) {
        out.insert(out.end(), b, b + n);
        return true;
    });
    // The last block may be shorter than the others: 1,025 bytes are fed as 1,024 and then 1.
    for (size_t at = 0; at < source.size(); at += kBlockSize)
        encoder.encodeBlock({source.data() + at, std::min(kBlockSize, source.size() - at)});
    // Must follow the last block. A run that reaches the end of a block may go on in the next one,
    // so the encoder can give it out only when it sees another byte or is told that no more come.
    encoder.finish();
    std::vector<Token> tokens;
    // Four bytes are the smallest token, a code and a count without data. Fewer bytes than that at
    // the end would be left unparsed.
    for (size_t at = 0; at + 4 <= out.size();) {
        Token t{};
        // Copied, not cast, because a token may start at an odd offset after a literal of odd
        // length. The fields are read in the byte order of the machine.
        std::memcpy(&t.code, &out[at], 2);
        std::memcpy(&t.count, &out[at + 2], 2);
        at += 4;
        // Only a literal carries data: "AB" takes 4 + 2 bytes, while a run of 65,000 takes just 4.
        if (t.code == kTokenLiteral) {
            t.literal.assign(reinterpret_cast<const char*>(&out[at]), t.count);
            at += t.count;
        }
        tokens.push_back(t);
    }
    return tokens;
}

// Each pair is a count and a byte value, in that order: {{1025, 0}} gives 1,025 zero bytes.
Bytes Of(std::initializer_list<std::pair<size_t, uint8_t>> runs) {
    Bytes b;
    for (auto [n, v] : runs)
        b.insert(b.end(), n, v);
    return b;
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The first argument is taken by value, so the caller's bytes stay as they were and calls can be
// nested.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The archive's date block holds the year of the backup as it is, after 2027 too.
TEST(ArchiveWriter, TheDateBlockHoldsTheYearOfTheBackup) {
    for (const QDateTime& now : {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58), QTimeZone::utc()),
                                 QDateTime(QDate(2030, 6, 14), QTime(12, 0), QTimeZone::utc()),
                                 QDateTime(QDate(2099, 12, 31), QTime(8, 15), QTimeZone::utc())}) {
        programtest::HoldClock(now);
        SquashData data;
        SquashDateBlock date;
        // The block is passed by address in an integer parameter. EXPECT, unlike ASSERT, goes on
        // after a failure, so the HoldClock() call below still runs.
        EXPECT_EQ(SquashProc(kSqDate, data, reinterpret_cast<intptr_t>(&date), 0), 0);
        programtest::HoldClock();
        // The year is counted from 1900: 2026 must be stored as 126 and 2099 as 199.
        EXPECT_EQ(1900 + date.year, now.date().year());
        EXPECT_EQ(date.month, now.date().month());
        EXPECT_EQ(date.day, now.date().day());
    }
}

// The expected tokens fix where the encoder splits its input. 70,000 equal bytes become 65,000 +
// 5,000, as a count has only 16 bits. Four zeros end the literal "ABCD" when more data follow, but
// the same four zeros at the very end of "A" stay in the literal.
TEST(RunLengthCoding, TokensOfTheWriter) {
    const Token z16{kTokenZeros, 16, {}};
    const struct {
        const char* what;
        Bytes source;
        // Literals with zero bytes need std::string with an explicit length; from a plain C string
        // "AB\0\0\0" would end after "AB" and the row would expect the wrong token.
        std::vector<Token> tokens;
    } rows[] = {
        {"zero run then literal", Cat(Of({{16, 0}}), Text("ABC")), {z16, {kTokenLiteral, 3, "ABC"}}},
        {"1,025 zeros carried into the next block", Of({{1025, 0}}), {{kTokenZeros, 1025, {}}}},
        {"70,000 ones", Of({{70000, 0xFF}}), {{kTokenOnes, 65000, {}}, {kTokenOnes, 5000, {}}}},
        {"two bytes", Text("AB"), {{kTokenLiteral, 2, "AB"}}},
        {"three zeros at the block end stay in the literal",
         Cat(Text("AB"), Of({{3, 0}})),
         {{kTokenLiteral, 5, std::string("AB\0\0\0", 5)}}},
        {"four zeros inside a literal end it",
         Cat(Cat(Text("ABCD"), Of({{4, 0}})), Text("EFGHI")),
         {{kTokenLiteral, 4, "ABCD"}, {kTokenZeros, 4, {}}, {kTokenLiteral, 5, "EFGHI"}}},
        {"a literal reaching the last four bytes takes them",
         Cat(Text("A"), Of({{4, 0}})),
         {{kTokenLiteral, 5, std::string("A\0\0\0\0", 5)}}},
        {"a carried run stops at a block starting with another byte",
         Cat(Of({{1024, 0}}), Text("Q")),
         {{kTokenZeros, 1024, {}}, {kTokenLiteral, 1, "Q"}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Encode(row.source), row.tokens) << row.what;
}

// The stored length counts the closing zero and is rounded up to an even number: 7 + 1 = 8, 8 + 1
// = 9 becomes 10, and 255 + 1 = 256.
TEST(RunLengthCoding, StoredNameLengths) {
    EXPECT_EQ(StoredNameLength(7), 8);
    EXPECT_EQ(StoredNameLength(8), 10);
    EXPECT_EQ(StoredNameLength(255), 256);
    char field[kNameFieldSize];
    // 300 characters are cut to 255, which with the closing zero fill the largest stored length of
    // 256.
    EXPECT_EQ(StoreFileName(QString(300, QLatin1Char('n')), field), 256);
    EXPECT_EQ(qstrlen(field), 255u);
    // A cut never splits a character.
    StoreFileName(QString(254, QLatin1Char('n')) + QString::fromUtf8("\xC3\xA9"), field);
    // The last character takes two bytes in UTF-8, so the name would need 254 + 2 = 256 bytes, one
    // more than the 255 that fit. It is dropped whole, which leaves 254.
    EXPECT_EQ(qstrlen(field), 254u);
}

// ---- Writer and reader over memory

struct Written {
    // The result travels with the memory volume, so a test can look at the written bytes or read
    // them back.
    int64_t result;
    MemoryIO io;
};

// By default no write fails and the free space is 2 to the power of 40 bytes. The shift needs the
// 64-bit operand, as it would overflow a 32-bit int.
Written Write(const Bytes& source, int64_t failAt = -1, int64_t freeSpace = int64_t(1) << 40) {
    Written w{0, {}};
    w.io.source = source;
    w.io.failVolumeWritesAt = failAt;
    w.io.freeSpace = freeSpace;
    SquashData data;
    data.squashing = true;
    w.result = Squash(data, w.io.callback(), kFileHeaderVersion);
    return w;
}

// The archive is taken by reference because the extracted bytes are collected in it. With
// headerOnly the caller can still learn the name through out.
int64_t Read(MemoryIO& io, bool headerOnly, SquashData* out = nullptr) {
    SquashData data;
    // Quiet does not silence every warning: the test with a volume of another backup date reads
    // through here and still expects one.
    data.quiet = true;
    const int64_t r = Unsquash(data, io.callback(), headerOnly);
    if (out)
        *out = data;
    return r;
}

// Every seventh byte is i * 13 cut to eight bits; the rest are 0xFF or 0, changing every 3,000
// bytes. So byte 7 is 91 and bytes 8 to 13 are 0xFF. This makes tens of thousands of short runs
// and literals, many of them across block borders.
Bytes Sample() {
    Bytes b;
    for (int i = 0; i < 200000; ++i)
        b.push_back(i % 7 == 0 ? uint8_t(i * 13) : (i / 3000) % 2 ? 0 : 0xFF);
    return b;
}

// The same volume is read twice, first in full and then for the header alone, so a read must leave
// the archive as it was and the next one must start again from its beginning.
TEST(ArchiveWriter, WritesWhatTheReaderReadsBack) {
    Written w = Write(Sample());
    ASSERT_EQ(w.result, 0);
    EXPECT_EQ(Read(w.io, false), 0);
    EXPECT_EQ(w.io.extracted, Sample());
    SquashData data;
    EXPECT_EQ(Read(w.io, true, &data), 0);
    EXPECT_EQ(data.foundFileName, QStringLiteral("Acme"));
    // The volume header, the archive header, the flag, the file and the data header come first.
    uint16_t id;
    std::memcpy(&id, w.io.volume.data(), 2);
    EXPECT_EQ(id, kRecordHeaderID);
}

TEST(ArchiveWriter, EmptySourceAndFullDisk) {
    // An empty source is refused by the total size (nothing to back up).
    EXPECT_EQ(Write({}).result, kResultFailed);
    // Data that do not fit: the file is marked continued and the second volume refused.
    Written full = Write(Sample(), -1, 2000);
    // The 200,000 bytes of Sample() cannot shrink to 2,000: each seventh byte breaks the runs, and
    // every token costs at least four bytes.
    EXPECT_EQ(full.result, kResultFailed);
    // A write failure in the middle ends the backup with it.
    EXPECT_EQ(Write(Sample(), 4000).result, kResultFailed);
}

TEST(ArchiveWriter, EmptyFileGivesZeroSizes) {
    Written w{0, {}};
    // A total of 1 gets past the refusal of an empty backup, while the source itself still gives
    // no bytes. That is the only way here to have the writer store a file of size zero.
    w.io.totalSize = 1;
    SquashData written;
    written.squashing = true;
    // ASSERT, since the lines below read at fixed offsets and would run past a volume that was not
    // written.
    ASSERT_EQ(Squash(written, w.io.callback(), kFileHeaderVersion), 0);
    // The file header follows the volume header, the archive header and the flag (14 + 18 + 9 bytes).
    uint32_t expSize = 1, impBytes = 1;
    // Past the 41 bytes come the 8 bytes of the record header and a 2-byte field, which puts the
    // expanded size at offset 51 and the stored size right behind it at 55.
    std::memcpy(&expSize, w.io.volume.data() + 41 + 8 + 2, 4);
    std::memcpy(&impBytes, w.io.volume.data() + 41 + 8 + 6, 4);
    EXPECT_EQ(expSize, 0u);
    EXPECT_EQ(impBytes, 0u);
    // The reader's side of the same case, with a hand-made archive: a file without data is a
    // success that extracts nothing, not an error.
    ArchiveWriter a;
    a.disk();
    a.squashHeader(7, 4, 1, 0);
    a.accountantsCopy(0);
    a.file("Empty", 1, 0, {});
    MemoryIO io;
    io.volume = a.bytes;
    EXPECT_EQ(Read(io, false), 0);
    EXPECT_TRUE(io.extracted.empty());
}

// ---- Archives of other writers

Bytes RunLengthOf(ArchiveWriter& a, const std::string& text) {
    // The tokens are made by the archive's own writer object, so that their headers get the same
    // byte order as its records. They expand to the text, three zeros and "!".
    return Cat(Cat(a.literal(text), a.run(kTokenZeros, 3)), a.literal("!"));
}

TEST(ArchiveReader, OtherWritersAndOrders) {
    const std::string text = "Books of the other edition";
    const std::string expanded = text + std::string(3, '\0') + "!";
    struct Row {
        const char* what;
        bool swapped;
        uint16_t version;
        uint16_t mode;
        // A plain function pointer takes only lambdas that capture nothing, which is why the rows
        // repeat the text instead of using the variable above.
        Bytes (*data)(ArchiveWriter&);
        std::string expected;
    };
    // The mode alone does not choose the decoder: mode 5 means zlib in the version 6 row, but
    // run-length data in the big-endian version 5 row.
    const Row rows[] = {
        {"ours", false, 7, 4, [](ArchiveWriter& a) { return RunLengthOf(a, "Books of the other edition"); },
         expanded},
        {"big-endian, token headers swapped", true, 7, 4,
         [](ArchiveWriter& a) { return RunLengthOf(a, "Books of the other edition"); }, expanded},
        {"big-endian version 5 is run-length whatever its mode", true, 5, 5,
         [](ArchiveWriter& a) { return RunLengthOf(a, "Books of the other edition"); }, expanded},
        {"zlib", false, 6, 5, [](ArchiveWriter&) { return Deflated("zlib books, zlib books, zlib books"); },
         "zlib books, zlib books, zlib books"},
        {"implode", false, 6, 3, [](ArchiveWriter&) { return kImplodedText; }, kImplodedPlain},
    };
    for (const Row& row : rows) {
        ArchiveWriter a(row.swapped);
        a.disk();
        a.squashHeader(row.version, row.mode, 1, uint32_t(row.expected.size()));
        // The flag record belongs to archives from version 7 on. The rows of versions 5 and 6 go
        // straight from the archive header to the file.
        if (row.version >= 7)
            a.accountantsCopy(0);
        a.file("Books", 1, uint32_t(row.expected.size()), row.data(a));
        MemoryIO io;
        io.volume = a.bytes;
        EXPECT_EQ(Read(io, false), 0) << row.what;
        // Built from iterators, so that the three zeros in the middle are compared too.
        EXPECT_EQ(std::string(io.extracted.begin(), io.extracted.end()), row.expected) << row.what;
    }
}

TEST(ArchiveReader, FlagNamesAndFiles) {
    // Builds an archive of the given number of files, all with the same name. A negative flag
    // leaves the flag record out, as version 6 has none. The contents differ in the first letter,
    // "abcd", "bbcd", "cbcd", to show which file was extracted.
    auto archive = [](uint16_t version, int flag, const std::string& name, uint16_t dateFormat, int files) {
        ArchiveWriter a;
        a.disk();
        a.squashHeader(version, 4, int16_t(files), 4);
        if (flag >= 0)
            a.accountantsCopy(uint8_t(flag));
        for (int i = 0; i < files; ++i)
            a.file(name, dateFormat, 4, a.literal(std::string(1, char('a' + i)) + "bcd"));
        MemoryIO io;
        io.volume = a.bytes;
        return io;
    };
    MemoryIO accountants = archive(7, 1, "Books", 1, 1);
    EXPECT_EQ(Read(accountants, false), kResultAccountantsCopy);
    MemoryIO six = archive(6, -1, "Books", 1, 1);
    EXPECT_EQ(Read(six, false), 0);
    SquashData data;
    // The path is stored whole, and the reader has to give back just the name without folder and
    // extension.
    MemoryIO windows = archive(7, 0, "C:\\Data\\Books.TFW", 0, 1);
    EXPECT_EQ(Read(windows, true, &data), 0);
    EXPECT_EQ(data.foundFileName, QStringLiteral("Books"));
    MemoryIO three = archive(7, 0, "Books", 1, 3);
    EXPECT_EQ(Read(three, false), 0);
    // Of three files the first alone is extracted, and the others do not turn the result into an
    // error.
    EXPECT_EQ(three.extractedFiles, 1);
    EXPECT_EQ(std::string(three.extracted.begin(), three.extracted.end()), "abcd");
}

// The name from an archive ends up as a file name on disk, so no folder part may survive. Both
// slashes and the drive colon end a folder part, control characters and the extension go, and a
// name with nothing left, such as "..", becomes kNoNameSupplied.
TEST(ArchiveReader, NamesAreCleaned) {
    const struct {
        const char* stored;
        uint16_t dateFormat;
        const char* name;
    } rows[] = {
        {"../x", 1, "x"},
        {"../../etc/passwd.tfb", 1, "passwd"},
        {"C:\\Data\\Books.TFW", 0, "Books"},
        {"D:Books", 0, "Books"},
        {"..", 1, kNoNameSupplied},
        {"", 1, kNoNameSupplied},
        {"Acme\x01\x1f.tf2012", 1, "Acme"},
        {"a\\b", 1, "b"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CleanArchiveName(row.stored, 256, row.dateFormat), QString::fromUtf8(row.name))
            << row.stored;
}

// Archives that lie: each gets its result and extracts nothing it should not.
TEST(ArchiveReader, DamagedArchives) {
    const std::string text = "abcd";
    // The valid beginning of an archive with one file of four bytes. The rows that use it put the
    // damage behind it, so the reader gets through these three records first.
    auto good = [&](ArchiveWriter& a) {
        a.disk();
        a.squashHeader(7, 4, 1, 4);
        a.accountantsCopy(0);
    };
    struct Row {
        const char* what;
        // std::function, because some of the lambdas capture the helper and the text above. They
        // run in the loop below, while both are still alive.
        std::function<Bytes()> make;
        int64_t result;
    };
    const Row rows[] = {
        {"a text file", [] { return Text("Hello, this is not an archive at all.\n"); }, kResultNotArchive},
        {"an empty file", [] { return Bytes{}; }, kResultNotArchive},
        {"wrong first kind",
         [] {
             ArchiveWriter a;
             a.squashHeader(7, 4, 1, 4);
             return a.bytes;
         },
         kResultNotArchive},
        {"a second volume",
         [] {
             ArchiveWriter a;
             // The volume is well formed, but a backup must be opened at volume 1.
             a.disk(2);
             return a.bytes;
         },
         kResultNotArchive},
        {"no archive header",
         [] {
             ArchiveWriter a;
             a.disk();
             return a.bytes;
         },
         kResultFailed},
        {"archive header of the wrong size",
         [] {
             ArchiveWriter a;
             a.disk();
             // The length agrees with the 12 bytes that follow, so the record can be read whole.
             // It is refused because an archive header has 10: 18 bytes less the 8 of the record
             // header.
             a.record(1, 12, 1);
             a.raw("0123456789ab", 12);
             return a.bytes;
         },
         kResultFailed},
        {"no files",
         [] {
             ArchiveWriter a;
             a.disk();
             a.squashHeader(7, 4, 0, 4);
             a.accountantsCopy(0);
             return a.bytes;
         },
         kResultFailed},
        {"an odd name length",
         [&] {
             ArchiveWriter a;
             good(a);
             // The fixed fields take 22 bytes and the name 5, so the record is consistent. Only
             // the odd name length is wrong, as stored lengths are even.
             a.record(2, 27, 2);
             a.u16(0);
             a.u32(4);
             a.u32(0);
             a.u16(1);
             a.u32(0);
             a.u32(0);
             a.u16(5);
             a.raw("Books", 5);
             return a.bytes;
         },
         kResultFailed},
        {"a name longer than its record",
         [&] {
             ArchiveWriter a;
             good(a);
             // Again consistent as a record, 22 + 8 = 30, but the name length inside claims 200
             // bytes. Believing it would read far past the record.
             a.record(2, 30, 2);
             a.u16(0);
             a.u32(4);
             a.u32(0);
             a.u16(1);
             a.u32(0);
             a.u32(0);
             a.u16(200);
             a.raw("Books789", 8);
             return a.bytes;
         },
         kResultFailed},
        {"a file header too large",
         [&] {
             ArchiveWriter a;
             good(a);
             // The fixed 22 bytes and the longest name of 256 make 278, so 300 can be refused from
             // the length alone, and no body is needed here.
             a.record(2, 300, 2);
             return a.bytes;
         },
         kResultFailed},
        {"a short record",
         [&] {
             ArchiveWriter a;
             good(a);
             a.record(2, 30, 2);
             // Two bytes follow where the record announced 30.
             a.u16(0);
             return a.bytes;
         },
         kResultFailed},
        {"version 2 without a data header",
         [&] {
             ArchiveWriter a;
             good(a);
             a.file("Books", 1, 4, a.literal(text), 2, false);
             return a.bytes;
         },
         kResultFailed},
        {"more data announced than the volume holds",
         [&] {
             ArchiveWriter a;
             good(a);
             a.file("Books", 1, 4, a.literal(text));
             auto b = a.bytes;
             // The literal takes 4 + 4 bytes. Without the last three its header still promises
             // four characters, but only the "a" is there.
             b.resize(b.size() - 3);
             return b;
         },
         kResultFailed},
        {"a bad token code",
         [&] {
             ArchiveWriter a;
             good(a);
             // The count agrees with the announced size, so the unknown code is the only thing
             // wrong.
             a.file("Books", 1, 4, a.run(0x1234, 4));
             return a.bytes;
         },
         kResultSizeMismatch},
        {"data behind an empty file",
         [&] {
             ArchiveWriter a;
             good(a);
             a.file("Books", 1, 0, a.literal(text));
             return a.bytes;
         },
         kResultSizeMismatch},
        {"more data than announced",
         [&] {
             ArchiveWriter a;
             good(a);
             a.file("Books", 1, 2, a.literal(text));
             return a.bytes;
         },
         kResultSizeMismatch},
        {"fewer data than announced",
         [&] {
             ArchiveWriter a;
             good(a);
             a.file("Books", 1, 9, a.literal(text));
             return a.bytes;
         },
         kResultSizeMismatch},
        {"a run that lies",
         [&] {
             ArchiveWriter a;
             good(a);
             // The run would expand to 65,000 bytes for a file of 4. The limit on the extracted
             // size in the loop below shows that it is not written out.
             a.file("Books", 1, 4, a.run(kTokenZeros, 65000));
             return a.bytes;
         },
         kResultSizeMismatch},
        {"damaged zlib",
         [] {
             ArchiveWriter a;
             a.disk();
             a.squashHeader(7, 5, 1, 4);
             a.accountantsCopy(0);
             Bytes z = Deflated("abcdabcdabcd");
             // The bytes are changed in place, so the record length still fits and the damage
             // shows only when the data are expanded.
             z[3] ^= 0x55;
             z[4] ^= 0xAA;
             a.file("Books", 1, 12, z);
             return a.bytes;
         },
         kResultSizeMismatch},
        {"damaged implode",
         [] {
             ArchiveWriter a;
             a.disk();
             a.squashHeader(7, 3, 1, 13);
             a.accountantsCopy(0);
             // A copy is damaged, since the good data are shared with the reader test above.
             Bytes z = kImplodedText;
             z[1] = 9;
             a.file("Books", 1, 13, z);
             return a.bytes;
         },
         kResultSizeMismatch},
        {"an accountant's copy",
         [] {
             ArchiveWriter a;
             a.disk();
             a.squashHeader(7, 4, 1, 4);
             // No file record follows, so the reader has to answer at the flag, before it looks
             // for a file.
             a.accountantsCopy(1);
             return a.bytes;
         },
         kResultAccountantsCopy},
        {"records of two byte orders",
         [&] {
             ArchiveWriter a;
             a.disk();
             // Either byte order is accepted when used throughout, but one archive may not change
             // it between its records.
             ArchiveWriter b(true);
             b.squashHeader(7, 4, 1, 4);
             return Cat(a.bytes, b.bytes);
         },
         kResultFailed},
    };
    for (const Row& row : rows) {
        MemoryIO io;
        io.volume = row.make();
        EXPECT_EQ(Read(io, false), row.result) << row.what;
        // 13 is the largest size announced by any row, that of the implode data. Damaged data may
        // leave some bytes behind, but not more than was announced.
        EXPECT_LE(io.extracted.size(), 13u) << row.what;
    }
}

// A file whose data go on on a second volume: that volume is read when it belongs to the same backup (its
// number and backup date); one of another backup's date gives the reader's error and its warning.
TEST(ArchiveReader, ASecondVolumeOfAnotherBackupDate) {
    struct Row {
        const char* what;
        uint32_t secondDate;
        int64_t result;
    };
    for (const Row& row : {Row{"the same backup", 0x12345678, kResultOK},
                           Row{"another backup", 0x12345679, kResultNotArchive}}) {
        SCOPED_TRACE(row.what);
        ArchiveWriter first;
        first.disk(1, 0x12345678);
        first.squashHeader(7, 4, 1, 8);
        first.accountantsCopy(0);
        const Bytes tokens = first.literal("abcdefgh");
        // The literal is 4 + 8 = 12 bytes, so the cut at 6 falls inside it: the first volume ends
        // after "ab" and the second starts with "cdefgh". The reader must carry a half-read token
        // over the change of volume.
        const size_t cut = tokens.size() / 2;
        first.file("Books", 1, 8, Bytes(tokens.begin(), tokens.begin() + long(cut)), 2, true, 1);
        ArchiveWriter second;
        second.disk(2, row.secondDate);
        second.continuedFile(8, Bytes(tokens.begin() + long(cut), tokens.end()));
        MemoryIO io;
        io.volume = first.bytes;
        io.laterVolumes = {second.bytes};
        ScriptedAlertPresenter alerts;
        // Declared after the presenter it points to, so it is destroyed first.
        ScopedAlertPresenter scoped{&alerts};
        EXPECT_EQ(Read(io, false), row.result);
        // Two in both rows: the second volume has to be opened before its date can be compared and
        // the volume refused.
        EXPECT_EQ(io.volumesOpened, 2u);
        if (row.result == kResultOK) {
            EXPECT_EQ(std::string(io.extracted.begin(), io.extracted.end()), "abcdefgh");
            EXPECT_TRUE(alerts.shown.isEmpty());
        } else {
            EXPECT_EQ(alerts.shown.size(), 1) << "the warning of a volume that is not this archive's";
        }
    }
}

// ---- Through the program's callback, on disk

class ArchiveOnDisk : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The file is closed when f goes out of scope, so its bytes are on disk before the test opens
    // it.
    void writeFile(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
    // Must stay before the scoped presenter, which takes its address: members are built in this
    // order and destroyed in reverse.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(ArchiveOnDisk, BacksUpAndExtractsIntoThePrivateFolder) {
    // Mostly zeros, with every 97th byte set from its position, so runs and literals alternate and
    // a shifted or lost piece would show in the comparison.
    QByteArray company(300000, '\0');
    for (int i = 0; i < company.size(); i += 97)
        company[i] = char(i);
    writeFile(path("Acme.Books.tf2012"), company);
    SquashData data;
    data.squashing = true;
    data.sourceFile = path("Acme.Books.tf2012");
    data.squashFileSpec = path("Acme.tfmb");
    data.fileSize = uint32_t(company.size());
    data.fileCount = 1;
    ASSERT_EQ(Squash(data, SquashProc, kFileHeaderVersion), 0);
    EXPECT_FALSE(QFile::exists(data.squashFileSpec)) << "written beside the name until committed";
    // The archive appears under its final name only with this call, so a backup that fails before
    // it leaves nothing under that name.
    ASSERT_TRUE(CommitArchive(data));
    EXPECT_TRUE(isSquashFile(path("Acme.tfmb")));

    SquashData read;
    read.squashFileSpec = path("Acme.tfmb");
    read.privateFolder = path("private");
    ASSERT_TRUE(QDir().mkdir(read.privateFolder));
    ASSERT_EQ(Unsquash(read, SquashProc, false), 0);
    // The name is stored without its extension and read back without the next one.
    EXPECT_EQ(read.foundFileName, QStringLiteral("Acme"));
    QFile out(read.extractedFileSpec);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), company);
    // Both sides are made absolute, so the check is on the folder itself and not on how its path
    // was spelled.
    EXPECT_EQ(QFileInfo(read.extractedFileSpec).absolutePath(),
              QFileInfo(read.privateFolder).absoluteFilePath());
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(ArchiveOnDisk, PathsInNamesStayInThePrivateFolder) {
    ArchiveWriter a;
    a.disk();
    a.squashHeader(7, 4, 1, 4);
    a.accountantsCopy(0);
    a.file("../x", 1, 4, a.literal("evil"));
    writeFile(path("evil.tfmb"),
              QByteArray(reinterpret_cast<const char*>(a.bytes.data()), qsizetype(a.bytes.size())));
    SquashData read;
    read.squashFileSpec = path("evil.tfmb");
    // One level deeper than the test's folder, so that "../x", if it were followed, would land in
    // run/x, where the last check looks for it.
    read.privateFolder = path("run/private");
    ASSERT_TRUE(QDir().mkpath(read.privateFolder));
    ASSERT_EQ(Unsquash(read, SquashProc, false), 0);
    EXPECT_EQ(read.extractedFileSpec, QDir(read.privateFolder).filePath(QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(path("run/x")));
}

TEST_F(ArchiveOnDisk, TextFileIsNoArchive) {
    writeFile(path("notes.tfmb"), "Just some notes, not a backup.\n");
    EXPECT_FALSE(isSquashFile(path("notes.tfmb")));
    // Checked before Unsquash() below: asking whether a file is an archive must not disturb the
    // user, while trying to open it does give a message.
    EXPECT_TRUE(alerts.shown.isEmpty());
    SquashData read;
    read.squashFileSpec = path("notes.tfmb");
    EXPECT_EQ(Unsquash(read, SquashProc, true), kResultNotArchive);
    // ASSERT, as the next check reads the first alert and there must be one.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(
        (alerts.shown[0].message + alerts.shown[0].informativeText).contains(QStringLiteral("Windows")));
}

} // namespace
