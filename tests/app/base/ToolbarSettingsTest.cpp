// The company toolbar's settings over a company file: a user without a record gets a new docked, visible
// toolbar; a saved configuration reads back for its user only; a record of 50,000 bytes is read and one
// of 50,001 is not; a record of an earlier release is marked as such. The older format converts in the
// old order, dropping buttons that match nothing, 10026 meaning the update check, and custom button -7
// reading "kvCB" 7 as a memorized button with its stored command.

#include "../../records/RecordStoreFixture.h"

#include "app/base/ToolbarSettings.h"
#include "core/base/UserDefaults.h"
#include "platform/PropertyList.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs over the record store of the base fixture and adds a defaults file of its own, because
// toolbar visibility is kept in the user defaults and not in the toolbar record.
class ToolbarSettingsTest : public recordtest::RecordStoreTest {
protected:
    void SetUp() override {
        RecordStoreTest::SetUp();
        UserDefaults::standardUserDefaults().setStorageFile(
            prefsDir.filePath(QStringLiteral("defaults.ini")));
    }
    // Points the shared defaults away from the temporary file, since prefsDir deletes its
    // directory when the fixture object is destroyed.
    void TearDown() override {
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        RecordStoreTest::TearDown();
    }
    // Stores bytes directly under a user name, bypassing saveToolbarConfiguration, so a test can
    // plant a record of a chosen size or form.
    bool writeRaw(const QString& user, const QByteArray& bytes) {
        return WriteBLOB(*conn, cToolbarSettingsTableID, user, bytes.constData(), bytes.size(), 0,
                         QStringLiteral("userName"), QStringLiteral("toolbarBlob"));
    }
    // Reads through its own connection instead of conn, which did the writing. The result of the
    // load is not checked here; callers judge it by the flags in the returned data.
    TFToolbarData loaded(const QString& user) {
        auto fresh = connection();
        TFToolbarData data;
        data.loadToolbarConfiguration(*fresh, user);
        return data;
    }
    QTemporaryDir prefsDir;
};

TEST_F(ToolbarSettingsTest, ANewUserGetsADockedVisibleToolbarAndASavedOneReadsBack) {
    // Set to false first, so that the true read further down can only come from loading a new
    // toolbar.
    TFToolbarData::setToolbarVisibility(false);
    TFToolbarData fresh = loaded(QStringLiteral("user-a"));
    EXPECT_TRUE(fresh.isThisANewToolbar);
    EXPECT_TRUE(fresh.toolbarDocked);
    EXPECT_TRUE(TFToolbarData::getToolbarVisibility());

    TFToolbarData data;
    // The opposite of what a new toolbar gets, so reading false later proves that the value was
    // stored.
    data.toolbarDocked = false;
    data.toolbarConfiguration = {
        {QStringLiteral("TB Item Identifiers"), QStringList{QStringLiteral("chart"), QStringLiteral("1")}}};
    // The button list hands out its identifiers itself, as strings counting up from "1".
    EXPECT_EQ(data.memorizedButtons.addButtonWithName(
                  QStringLiteral("Checks"), QStringLiteral("The register"), QStringLiteral("custom_2"),
                  QStringLiteral("executeStoredCommand:"), QByteArray("\x01\x02")),
              QStringLiteral("1"));
    ASSERT_TRUE(data.saveToolbarConfiguration(*conn, QStringLiteral("user-a")));

    const TFToolbarData back = loaded(QStringLiteral("user-a"));
    EXPECT_FALSE(back.isThisANewToolbar);
    EXPECT_FALSE(back.isThisAConvertedKVToolbar);
    EXPECT_TRUE(back.openedInBrevan);
    EXPECT_FALSE(back.toolbarDocked);
    EXPECT_EQ(back.toolbarConfiguration.value(QStringLiteral("TB Item Identifiers")).toStringList(),
              (QStringList{QStringLiteral("chart"), QStringLiteral("1")}));
    EXPECT_EQ(back.memorizedButtons.selectorToCallForUniqueID(QStringLiteral("1")),
              QStringLiteral("executeStoredCommand:"));
    // The counter is saved along with the buttons; if it restarted at 1 after loading, the next
    // button would clash with the stored one.
    EXPECT_EQ(back.memorizedButtons.nextUniqueIdentifer(), 2);
    EXPECT_TRUE(loaded(QStringLiteral("user-b")).isThisANewToolbar);
}

TEST_F(ToolbarSettingsTest, TheSizeLimitAndAnEarlierReleasesRecord) {
    // A saved configuration in the text form, padded to the size asked for.
    const auto padded = [](qsizetype size, bool thisRelease) {
        // The flag added below for thisRelease is what tells the records apart; without it the
        // record still loads, but counts as coming from an earlier release.
        QVariantMap saved{{QStringLiteral("toolbarVersion"), 5},
                          {QStringLiteral("kToolbarDockedKey"), false}};
        if (thisRelease)
            saved.insert(QStringLiteral("openedInBrevan"), true);
        QByteArray xml = WritePropertyList(KeyedArchive(saved));
        // The spaces go in just before the closing tag, where XML treats them as insignificant, so
        // the record keeps its content and still parses at the larger size. If the text is already
        // longer than the size asked for, nothing is added.
        const qsizetype end = xml.lastIndexOf("</plist>");
        xml.insert(end, QByteArray(size - xml.size(), ' '));
        return xml;
    };
    // The limit itself is still allowed; one byte more is refused.
    ASSERT_TRUE(writeRaw(QStringLiteral("exact"), padded(TFToolbarData::kMaxBlobBytes, true)));
    ASSERT_TRUE(writeRaw(QStringLiteral("over"), padded(TFToolbarData::kMaxBlobBytes + 1, true)));
    ASSERT_TRUE(writeRaw(QStringLiteral("older"), padded(600, false)));
    const TFToolbarData exact = loaded(QStringLiteral("exact"));
    EXPECT_FALSE(exact.isThisANewToolbar);
    // Docked reads false here because the record said so. The oversized record says the same, yet
    // ends up docked, since it is treated as if the user had no record.
    EXPECT_FALSE(exact.toolbarDocked);
    EXPECT_TRUE(exact.openedInBrevan);
    const TFToolbarData over = loaded(QStringLiteral("over"));
    EXPECT_TRUE(over.isThisANewToolbar);
    EXPECT_TRUE(over.toolbarDocked);
    const TFToolbarData older = loaded(QStringLiteral("older"));
    EXPECT_FALSE(older.isThisANewToolbar);
    EXPECT_FALSE(older.openedInBrevan);
}

// The old format's bytes, big-endian.
class KVToolbar {
public:
    // The header's length depends on the version: 12 bytes for version 1, 16 for version 2 and 25
    // for version 6, before the group count is added.
    explicit KVToolbar(uint32_t version) {
        u32(version);
        pad(8);
        if (version >= 5 && version <= 7)
            pad(13);
        else if (version == 2)
            pad(4);
    }
    // Writes a name, a counted list and filler. Each item takes 25 bytes: 7 for the counted word
    // "button", 4 of filler, 4 for the custom number, 2 for the icon and 8 of filler.
    void group(const char* name, std::vector<std::pair<int32_t, int16_t>> items) {
        pascal(name);
        pad(18);
        u32(uint32_t(items.size()));
        pad(4);
        for (auto [custom, icon] : items) {
            pascal("button");
            pad(4);
            // A negative number goes out in two's complement, so -7 becomes FF FF FF F9.
            u32(uint32_t(custom));
            // High byte first: icon 10001 is written as 27 11 in hexadecimal.
            bytes.push_back(uint8_t(uint16_t(icon) >> 8));
            bytes.push_back(uint8_t(icon));
            pad(8);
        }
    }
    void setGroups(uint32_t n) { groupsAt = n; }
    // Inserts the group count where the header ended. It works on a copy, so one toolbar can be
    // finished several times with different counts, including a count that does not match its
    // groups.
    std::vector<uint8_t> finish(uint32_t groups) {
        std::vector<uint8_t> out = bytes;
        const size_t at = headerSize;
        out.insert(out.begin() + ptrdiff_t(at),
                   {uint8_t(groups >> 24), uint8_t(groups >> 16), uint8_t(groups >> 8), uint8_t(groups)});
        return out;
    }
    // Must be called after construction and before the first group; otherwise the count would land
    // at the wrong place.
    void endHeader() { headerSize = bytes.size(); }

private:
    void u32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(uint8_t(v >> s));
    }
    void pad(size_t n) { bytes.insert(bytes.end(), n, 0); }
    // One length byte followed by the characters without a terminator, so the text can have at
    // most 255 of them.
    void pascal(const char* s) {
        bytes.push_back(uint8_t(strlen(s)));
        bytes.insert(bytes.end(), s, s + strlen(s));
    }
    std::vector<uint8_t> bytes;
    size_t headerSize = 0;
    uint32_t groupsAt = 0;
};

ToolbarDefinition testDefinition() {
    QVariantMap all;
    const auto item = [&all](const char* id, const char* label, int icon, const char* action) {
        QVariantMap m{{QStringLiteral("label"), QString::fromLatin1(label)},
                      {QStringLiteral("action"), QString::fromLatin1(action)}};
        // An item with icon 0 gets no icon number at all, so "update" cannot be found by a lookup
        // of icons and is reached through 10026 alone.
        if (icon)
            m.insert(QStringLiteral("kviconid"), icon);
        all.insert(QString::fromLatin1(id), m);
    };
    item("chart", "Accounts", 10001, "handleMenuCommand:");
    item("reconcile", "Reconcile", 10002, "handleMenuCommand:");
    item("update", "Updates", 0, "checkForUpdates:");
    return ToolbarDefinition::fromPropertyList(QVariantMap{
        {QStringLiteral("AllToolbarItems"), all},
        {QStringLiteral("DefaultToolbarItems"),
         QVariantList{QStringLiteral("chart"), QStringLiteral("nstoolbarseparatoritemidentifier")}}});
}

TEST_F(ToolbarSettingsTest, TheDefinitionsOrderAndStandardItems) {
    const ToolbarDefinition d = testDefinition();
    // The lower-case separator name from the property list has to come out as the standard
    // identifier.
    EXPECT_EQ(d.defaultIdentifiers, (QStringList{QStringLiteral("chart"), ToolbarStandardItem::kSeparator}));
    // The four standard items follow the defined ones, even though the definition names just the
    // separator.
    EXPECT_EQ(d.allowedIdentifiers,
              (QStringList{QStringLiteral("chart"), QStringLiteral("reconcile"), QStringLiteral("update"),
                           ToolbarStandardItem::kSeparator, ToolbarStandardItem::kSpace,
                           ToolbarStandardItem::kFlexibleSpace, ToolbarStandardItem::kCustomize}));
}

TEST_F(ToolbarSettingsTest, AnOldToolbarConvertsInItsOrder) {
    // One version for each of the three header layouts that KVToolbar can write.
    for (uint32_t version : {1u, 2u, 6u}) {
        KVToolbar kv(version);
        kv.endHeader();
        // Gives "reconcile" for 10002, nothing for 999, and a memorized button for -7.
        kv.group("first", {{0, 10002}, {0, 999}, {-7, 20001}});
        // Gives "update" and "chart"; -8 is looked up but dropped because the callback returns
        // nothing for it.
        kv.group("second", {{0, 10026}, {0, 10001}, {-8, 20002}});
        const std::vector<uint8_t> bytes = kv.finish(2);
        std::vector<int16_t> asked;
        TFKVToolbarConversion conversion(testDefinition());
        const auto result =
            conversion.convert(bytes, [&asked](int16_t number) -> std::optional<KVCustomButton> {
                asked.push_back(number);
                if (number != 7)
                    return std::nullopt; // its resource is missing: dropped
                // A button record made by hand: a counted description in front, two numbers near
                // the end of the 262 bytes, then the command's data.
                QByteArray b(262, '\0');
                b[0] = 5;
                b.replace(1, 5, "Payro");
                // The 3 comes back as dataVersion, and the 42 two bytes further on as commandId.
                b[257] = 3;
                b[259] = 42;
                b.append("cmd");
                return KVCustomButton{QStringLiteral("Pay"), b};
            });
        ASSERT_TRUE(result) << version;
        EXPECT_EQ(result->value(QStringLiteral("userToolbarItemsKey")).toStringList(),
                  (QStringList{QStringLiteral("reconcile"), QStringLiteral("1"), QStringLiteral("update"),
                               QStringLiteral("chart")}))
            << version;
        // The callback receives the custom number without its sign, once for each custom button
        // and in toolbar order.
        EXPECT_EQ(asked, (std::vector<int16_t>{7, 8}));
        const QVariantList buttons = result->value(QStringLiteral("memorizedButtonDataKey")).toList();
        ASSERT_EQ(buttons.size(), 1);
        const QVariantMap button = buttons[0].toMap();
        EXPECT_EQ(button.value(QStringLiteral("buttonNameKey")), QStringLiteral("Pay"));
        EXPECT_EQ(button.value(QStringLiteral("buttonDescriptionKey")), QStringLiteral("Payro"));
        EXPECT_EQ(button.value(QStringLiteral("kButtonSelectorToCallKey")),
                  QStringLiteral("runBatchCommand:"));
        const QVariantMap data = button.value(QStringLiteral("kButtonDataToPassToSelectorKey")).toMap();
        EXPECT_EQ(data.value(QStringLiteral("commandId")).toInt(), 42);
        EXPECT_EQ(data.value(QStringLiteral("dataVersion")).toInt(), 3);
        // The data begins at byte 260, so it holds the last two zero bytes of the 262 and then
        // "cmd". The explicit length of 5 is needed because the text starts with zero bytes.
        EXPECT_EQ(data.value(QStringLiteral("firstDataPointer")).toByteArray(), QByteArray("\0\0cmd", 5));
        EXPECT_TRUE(result->contains(QStringLiteral("tempDictionaryKey")));
    }
    // Cut short, or without a definition: nothing.
    KVToolbar kv(6);
    kv.endHeader();
    kv.group("g", {{0, 10001}});
    // The count promises two groups but only one follows, so the bytes run out and the whole
    // conversion fails instead of returning the first group.
    std::vector<uint8_t> bytes = kv.finish(2);
    EXPECT_FALSE(TFKVToolbarConversion(testDefinition()).convert(bytes, {}));
    // Here the count is right, so the empty definition alone accounts for the missing result.
    EXPECT_FALSE(TFKVToolbarConversion(ToolbarDefinition{}).convert(kv.finish(1), {}));
}

TEST_F(ToolbarSettingsTest, AConvertedRecordIsReadOnceAsConverted) {
    TFKVToolbarConversion conversion(testDefinition());
    KVToolbar kv(6);
    kv.endHeader();
    kv.group("g", {{0, 10001}});
    // No callback is needed, as the only item has custom number 0 and is found by its icon.
    const auto converted = conversion.convert(kv.finish(1), {});
    ASSERT_TRUE(converted);
    // Stored in archived form under a user name, the way a converted toolbar would be found by a
    // load.
    ASSERT_TRUE(writeRaw(QStringLiteral("legacy"), ArchivedData(*converted)));
    // As with a new user, starting from false shows that loading a converted toolbar turns
    // visibility on.
    TFToolbarData::setToolbarVisibility(false);
    const TFToolbarData data = loaded(QStringLiteral("legacy"));
    EXPECT_TRUE(data.isThisAConvertedKVToolbar);
    // The user's items come back as identifiers, icon 10001 having become "chart".
    EXPECT_EQ(data.kvConvertedToolbarUserItems, QStringList{QStringLiteral("chart")});
    EXPECT_TRUE(TFToolbarData::getToolbarVisibility());
}

} // namespace
