/*
 * Checks the property list code by reading known input, spoiling it, and writing values that must
 * read back equal. The XML and binary formats are tested first, the binary reader against a list
 * assembled by hand so that it does not depend on the writer. On top of them come keyed archives,
 * where objects refer to each other by index, and a reader that fetches an object's keys on
 * request. Failure shows as an invalid QVariant or empty bytes, in many cases checked together
 * with an error text.
 */
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <QPoint>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

TEST(PropertyList, ReadsEveryKindOfValue) {
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>name</key><string>Profit &amp; Loss</string>
  <key>id</key><integer>-12</integer>
  <key>rate</key><real>2.5</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>when</key><date>2013-12-15T10:00:00Z</date>
  <key>bytes</key><data>AQID</data>
  <key>list</key><array><string>a</string><dict/><array/></array>
  <key>empty</key><string></string>
</dict></plist>)";
    QString error;
    const QVariantMap map = ReadPropertyList(xml, &error).toMap();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(map.value("name").toString(), QStringLiteral("Profit & Loss"));
    EXPECT_EQ(map.value("id").toLongLong(), -12);
    EXPECT_DOUBLE_EQ(map.value("rate").toDouble(), 2.5);
    EXPECT_EQ(map.value("on"), QVariant(true));
    EXPECT_EQ(map.value("off"), QVariant(false));
    EXPECT_EQ(map.value("when").toDateTime(), QDateTime(QDate(2013, 12, 15), QTime(10, 0), QTimeZone::utc()));
    // The base64 text AQID decodes to the three bytes 01 02 03.
    EXPECT_EQ(map.value("bytes").toByteArray(), QByteArray("\x01\x02\x03"));
    const QVariantList list = map.value("list").toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toString(), QStringLiteral("a"));
    EXPECT_TRUE(list[1].toMap().isEmpty());
    // An absent key would also give an empty string, so the test asks whether the key is there.
    EXPECT_TRUE(map.contains("empty"));
}

TEST(PropertyList, RefusesWhatIsNotAPropertyListWithTheLine) {
    const struct {
        const char* xml;
        const char* reason;
    } cases[] = {
        {"<plist><dict><key>a</key></dict></plist>", "has no value"},
        {"<plist><dict><string>a</string></dict></plist>", "without its key"},
        {"<plist><integer>1x</integer></plist>", "not an integer"},
        {"<plist><blob/></plist>", "unknown element"},
        {"<other/>", "not a plist"},
        {"<plist><string>a</string><string>b</string></plist>", "more than one"},
        {"<plist><string>open</plist>", "line 1"},
        {"<!DOCTYPE plist [<!ENTITY x \"boom\">]><plist><string>&x;</string></plist>", "entity"},
        {"", "line 1"},
    };
    // Each input must be refused for its own reason, so the message is searched for a fragment of
    // it. Rewording an error in the reader means changing the fragment here.
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ReadPropertyList(QByteArray(c.xml), &error).isValid()) << c.xml;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << c.xml << " -> " << error.toStdString();
    }
    QString deep;
    QByteArray nested = "<plist>";
    for (int i = 0; i < 100; ++i)
        nested += "<array>";
    EXPECT_FALSE(ReadPropertyList(nested, &deep).isValid());
}

namespace {

// A binary list built byte by byte: {"a": [1, "hé"], "b": true, "c": 2.5, "d": <01 02>, "e": UID 3}.
QByteArray HandMadeBinaryList() {
    QByteArray objs;
    std::vector<int> offsets;
    // Appends one object and notes where it starts. The 8 is the length of the "bplist00" header,
    // so the first object is at 8 and the second, after 11 bytes, at 19. An object's number is its
    // place in the order of these calls, so inserting one shifts the references to those after it.
    auto add = [&](std::initializer_list<int> bytes) {
        offsets.push_back(8 + int(objs.size()));
        for (int b : bytes)
            objs.append(char(b));
    };
    // 0: the dictionary of five keys (1-5) and values (6-10)
    add({0xD5, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12});
    // The high half of a marker byte gives the kind and the low half the size: 0x51 is an ASCII
    // text of one character, and 0xD5 above is a dictionary of five pairs. Its values are objects
    // 6, 9, 10, 11 and 12, while 7 and 8 are reached through the array.
    add({0x51, 'a'});
    add({0x51, 'b'});
    add({0x51, 'c'});
    add({0x51, 'd'});
    add({0x51, 'e'});
    add({0xA2, 7, 8});                         // 6: [1, "hé"]
    add({0x10, 1});                            // 7
    // The size counts UTF-16 units, not bytes: two units take four bytes, high byte first.
    add({0x62, 0, 'h', 0, 0xE9});              // 8: UTF-16
    add({0x09});                               // 9: true
    // For numbers the low half is a power of two: 0x23 means 2^3 = 8 bytes. They are the
    // big-endian double 0x4004000000000000, which is 1.25 * 2 = 2.5.
    add({0x23, 0x40, 0x04, 0, 0, 0, 0, 0, 0}); // 10: 2.5
    add({0x42, 1, 2});                         // 11
    add({0x80, 3});                            // 12: UID 3
    QByteArray data = "bplist00" + objs;
    // The objects take 46 bytes, so the offset table starts at 8 + 46 = 54. Every offset is below
    // 256 and fits the single byte that the trailer announces.
    const int table = int(data.size());
    for (int o : offsets)
        data.append(char(o));
    // The trailer ends with three 8-byte big-endian numbers: object count, top object and table
    // position. Small values therefore go into the last byte of each, at 15, 23 and 31.
    QByteArray trailer(32, '\0');
    trailer[6] = 1; // offset size
    trailer[7] = 1; // reference size
    trailer[15] = char(offsets.size());
    trailer[23] = 0; // top
    trailer[31] = char(table);
    return data + trailer;
}

} // namespace

TEST(PropertyList, ReadsAHandMadeBinaryList) {
    QString error;
    const QVariantMap map = ReadAnyPropertyList(HandMadeBinaryList(), &error).toMap();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(map.value("a").toList(), (QVariantList{qint64(1), QStringLiteral("h\u00e9")}));
    EXPECT_EQ(map.value("b"), QVariant(true));
    EXPECT_DOUBLE_EQ(map.value("c").toDouble(), 2.5);
    EXPECT_EQ(map.value("d").toByteArray(), QByteArray("\x01\x02"));
    EXPECT_EQ(map.value("e").toMap().value("CF$UID").toLongLong(), 3);
}

TEST(PropertyList, RefusesBadBinaryLists) {
    const QByteArray good = HandMadeBinaryList();
    // Counts back over the 32-byte trailer and the 13 one-byte offsets: 99 - 32 - 13 = 54. Adding
    // an object to the hand-made list changes the 13.
    const qsizetype table = good.size() - 32 - 13;
    // The positions below follow the layout of the hand-made list. Byte 8 + 6 is the dictionary's
    // first value reference, so 99 points past the 13 objects and 0 back to the dictionary. Byte 8
    // + 41 is the marker of the two-byte data; as 0x4C it claims 12 bytes and would run into the
    // offset table at 54. Counted from the end, 9 is the top object and 25 the reference size.
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> spoil;
    } cases[] = {
        {"truncated", [](QByteArray& d) { d.chop(40); }},
        {"offset table past the end", [&](QByteArray& d) { d[d.size() - 1] = char(0xF0); }},
        {"object offset past the table", [&](QByteArray& d) { d[table + 7] = char(0xFF); }},
        {"reference out of range", [](QByteArray& d) { d[8 + 6] = 99; }},
        {"dictionary holding itself", [](QByteArray& d) { d[8 + 6] = 0; }},
        {"top out of range", [](QByteArray& d) { d[d.size() - 9] = 20; }},
        {"data longer than the objects", [](QByteArray& d) { d[8 + 41] = char(0x4C); }},
        {"zero reference size", [](QByteArray& d) { d[d.size() - 25] = 0; }},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy, so the damage does not add up.
        QByteArray data = good;
        c.spoil(data);
        QString error;
        EXPECT_FALSE(ReadBinaryPropertyList(data, &error).isValid()) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST(PropertyList, WritesXmlThatReadsBack) {
    const QVariantMap value{
        {"name", QStringLiteral("A & <B>")},
        {"n", qint64(-7)},
        {"r", 0.1},
        {"on", true},
        {"when", QDateTime(QDate(2013, 12, 15), QTime(10, 0), QTimeZone::utc())},
        {"bytes", QByteArray("\0\xff", 2)},
        {"list", QVariantList{QVariantMap{}, QVariantList{}, QStringLiteral("x")}},
    };
    QString error;
    const QByteArray xml = WritePropertyList(value, &error);
    ASSERT_FALSE(xml.isEmpty()) << error.toStdString();
    EXPECT_EQ(ReadPropertyList(xml, &error), QVariant(value)) << error.toStdString();
    // A QPoint has no counterpart in a property list, so the writer must give nothing instead of a
    // list with a gap.
    EXPECT_TRUE(WritePropertyList(QVariant(QPoint(1, 2)), &error).isEmpty());
}

// Sizes past the marker's nibble, integers of every width, texts beyond ASCII, shared values and
// keyed-archive references all read back as written.
TEST(PropertyList, WritesBinaryThatReadsBack) {
    // The 300 entries hold just seven different values, 0 to 6. The list tests a count too large
    // for the marker byte and gives the writer repeated values to share.
    QVariantList many;
    for (int i = 0; i < 300; ++i)
        many << qint64(i % 7);
    // The integers are picked around the widths: 255 fits one byte, 256 needs two, 70000 four and
    // 5000000000 eight. The reference 300 likewise does not fit one byte. The short byte array has
    // its length spelled out because it begins with a zero byte.
    const QVariantMap value{
        {"name", QStringLiteral("Café & ümlauts")},
        {"long", QStringLiteral("a text of more than fifteen characters")},
        {"ints",
         QVariantList{qint64(0), qint64(255), qint64(256), qint64(70000), qint64(5000000000), qint64(-7)}},
        {"r", 0.1},
        {"on", true},
        {"off", false},
        {"when", QDateTime(QDate(2013, 12, 15), QTime(10, 0), QTimeZone::utc())},
        {"bytes", QByteArray("\0\xff", 2)},
        {"bigBytes", QByteArray(40, 'x')},
        {"ref", QVariantMap{{"CF$UID", qint64(300)}}},
        {"many", many},
        {"nested", QVariantList{QVariantMap{}, QVariantList{}, QStringLiteral("x")}},
    };
    QString error;
    const QByteArray binary = WriteBinaryPropertyList(value, &error);
    ASSERT_TRUE(binary.startsWith("bplist00")) << error.toStdString();
    EXPECT_EQ(ReadBinaryPropertyList(binary, &error), QVariant(value)) << error.toStdString();
    // XML spells out each of the 300 numbers with its tags, while the binary form stores each
    // distinct one once and refers to it by number.
    EXPECT_LT(binary.size(), WritePropertyList(value).size() / 4) << "shared values are written once";
    EXPECT_TRUE(WriteBinaryPropertyList(QVariant(QPoint(1, 2)), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(KeyedArchive, RoundTripsEveryKind) {
    const QVariantMap value{
        {"identifiers", QVariantList{QStringLiteral("custom_1"), QStringLiteral("invoice")}},
        {"shown", true},
        {"mode", qint64(2)},
        {"scale", 1.5},
        {"picture", QByteArray("PNG")},
        {"saved", QDateTime(QDate(2026, 12, 27), QTime(12, 0), QTimeZone::utc())},
        {"nested", QVariantMap{{"deeper", QVariantList{QVariantMap{{"k", QStringLiteral("v")}}}}}},
    };
    QString error;
    const QByteArray data = ArchivedData(value, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    // The data is first read as a plain property list, without following references, to look at
    // the archive's own envelope. Entry 0 of the object table has to be the "$null" marker.
    const QVariantMap archive = ReadPropertyList(data).toMap();
    EXPECT_EQ(archive.value("$archiver").toString(), "NSKeyedArchiver");
    EXPECT_EQ(archive.value("$objects").toList().value(0).toString(), "$null");
    EXPECT_EQ(UnarchivedObject(data, &error), QVariant(value)) << error.toStdString();
}

TEST(KeyedArchive, RefusesBadReferencesCyclesAndDepth) {
    // A reference is a map holding an index into the object table. The helpers below count on
    // that: entry 0 is "$null" and entry 1 the array class, so the arrays themselves start at 2.
    auto uid = [](int i) { return QVariantMap{{"CF$UID", i}}; };
    auto archiveOf = [&](QVariantList objects, int root) {
        return QVariantMap{{"$archiver", "NSKeyedArchiver"},
                           {"$version", 100000},
                           {"$top", QVariantMap{{"root", uid(root)}}},
                           {"$objects", objects}};
    };
    const QVariantMap arrayClass{{"$classname", "NSArray"}, {"$classes", QStringList{"NSArray", "NSObject"}}};
    auto array = [&](QVariantList refs) { return QVariantMap{{"NS.objects", refs}, {"$class", uid(1)}}; };
    // A chain of 200 arrays: the one made for i sits at index i + 2 and refers to i + 3, so the
    // last, at 201, reaches the leaf at 202. All references are valid and there is no cycle, which
    // leaves the depth as the reason to refuse it.
    QVariantList deep{"$null", arrayClass};
    for (int i = 0; i < 200; ++i)
        deep.append(array({uid(i + 3)}));
    deep.append(QStringLiteral("leaf"));
    struct Case {
        const char* what;
        QVariant archive;
    } cases[] = {
        {"root out of range", archiveOf({"$null"}, 5)},
        {"entry out of range", archiveOf({"$null", arrayClass, array({uid(9)})}, 2)},
        {"cycle", archiveOf({"$null", arrayClass, array({uid(3)}), array({uid(2)})}, 2)},
        {"too deep", archiveOf(deep, 2)},
        {"unknown class", archiveOf({"$null", QVariantMap{{"$classname", "Evil"}}, array({})}, 2)},
        {"no archiver", QVariantMap{{"$objects", QVariantList{}}}},
    };
    // In the cycle case entry 2 refers to 3 and 3 back to 2, so a reader without a check would
    // never finish.
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(KeyedUnarchive(c.archive, &error).isValid()) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // The same object reached twice (not a cycle) is fine.
    EXPECT_EQ(KeyedUnarchive(archiveOf({"$null", arrayClass, array({uid(3), uid(3)}), "x"}, 2)),
              QVariant(QVariantList{"x", "x"}));
}

// Classed objects: written once with their identity, read lazily key by key.
TEST(PropertyList, ClassedObjectsKeepIdentityAndReadOnlyTheKeysAskedFor) {
    auto parent = std::make_shared<ArchiveObject>();
    parent->classes = QStringList{"Group", "NSObject"};
    parent->values.insert("Width", 2.5);
    auto member = std::make_shared<ArchiveObject>();
    member->classes = QStringList{"Member", "NSObject"};
    // This reference closes a ring, parent to member to parent. The archive can hold it because
    // objects are written once and referred to by index.
    member->objects.insert("ParentView", ArchiveValue(parent));
    // A row view the reader never asks for, of a class it would refuse.
    auto view = std::make_shared<ArchiveObject>();
    view->classes = QStringList{"SomeRowView", "NSView", "NSObject"};
    member->objects.insert("MyView", ArchiveValue(view));
    parent->objects.insert("Members", QVariantList{ArchiveValue(member), ArchiveValue(member)});
    QString error;
    const QByteArray data = ArchivedData(ArchiveValue(parent), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();

    // SomeRowView is not among the classes given here. The reader still must not fail further
    // down, because the MyView key that leads to it is never asked for.
    KeyedArchiveReader reader({"Group", "Member"}, {});
    const ArchiveObjectRef root = ArchiveObjectOf(reader.readRoot(data));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->classes.value(0), QStringLiteral("Group"));
    EXPECT_DOUBLE_EQ(reader.value(root, "Width").toDouble(), 2.5);
    // Marks the root as being decoded until the matching endDecoding. The two reads of ParentView
    // below depend on this mark: as a back reference it gives the root, as an ordinary key it is
    // an error.
    reader.beginDecoding(root);
    const QVariantList members = reader.value(root, "Members").toList();
    ASSERT_EQ(members.size(), 2);
    const ArchiveObjectRef first = ArchiveObjectOf(members[0]);
    EXPECT_EQ(first, ArchiveObjectOf(members[1])); // one object, not two copies
    // The back reference to the object being decoded is allowed and gives that object.
    EXPECT_EQ(ArchiveObjectOf(reader.value(first, "ParentView", KeyedArchiveReader::Key::BackReference)),
              root);
    EXPECT_FALSE(reader.failed()) << reader.error().toStdString();
    // The same key read as owning leads back into the object being decoded: refused.
    reader.value(first, "ParentView");
    EXPECT_TRUE(reader.failed());
    reader.endDecoding(root);
    // The written objects refer to each other: let them go.
    parent->objects.clear();
    member->objects.clear();
}

TEST(PropertyList, ValueClassesReadAsKeyMapsAndOtherClassesFail) {
    auto colour = std::make_shared<ArchiveObject>();
    colour->classes = QStringList{"NSColor", "NSObject"};
    colour->values.insert("NSColorSpace", 1);
    colour->values.insert("NSRGB", QByteArray("1 0 0 1"));
    const QByteArray data = ArchivedData(QVariantMap{{"FillColor", ArchiveValue(colour)}});
    EXPECT_FALSE(UnarchivedObject(data).isValid()); // the plain reader takes no classes of their own
    // With the Cocoa value classes allowed, the colour comes back as a map of its archived keys,
    // not as an object with a class.
    const QVariantMap read = UnarchivedObjectWith(data, CocoaValueClasses()).toMap();
    EXPECT_EQ(read.value("FillColor").toMap().value("NSRGB").toByteArray(), QByteArray("1 0 0 1"));
    EXPECT_EQ(read.value("FillColor").toMap().value("NSColorSpace").toLongLong(), 1);
    // The root is a plain dictionary, and the class that is not listed belongs to the colour
    // inside it. The failure comes from readRoot itself, before any key is asked for.
    KeyedArchiveReader reader({"Other"}, {});
    EXPECT_FALSE(reader.readRoot(data).isValid());
    EXPECT_TRUE(reader.failed());
}
