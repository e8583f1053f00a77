/*
 * Builds one-time message resources byte by byte and checks which alert OneTimeMessage makes of
 * them and when a message falls silent. The Otmg builder chains items into a resource body, and
 * SetUp puts several good and damaged bodies into one in-memory fork. Silencing is held in a bit
 * map inside the current Prefs, so SetUp installs fresh Prefs with a fresh map before each test.
 * The last test moves that map to and from the raw bytes of a preference record.
 */
#include "../ResourceForkFixture.h"

#include "core/base/AppServices.h"
#include "core/base/BitSet.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "prefs/Prefs.h"

#include <gtest/gtest.h>

namespace ff = forkfixture;

namespace {

// An 'OTMG' body: each item a 16-bit code and its data, padded to an even offset.
struct Otmg {
    std::vector<uint8_t> bytes;
    Otmg& code(uint16_t c) {
        ff::be16(bytes, c);
        return *this;
    }
    // The NUL belongs to the text and is counted before padding: "Backup" takes 2 bytes of code, 6
    // of text and 1 NUL, 9 in all, so one pad byte makes it 10.
    Otmg& text(uint16_t c, const std::string& s) {
        code(c);
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return pad();
    }
    // A code and a 16-bit value are four bytes, so an even offset stays even and no padding is
    // needed.
    Otmg& kind(int16_t k) {
        code(9);
        ff::be16(bytes, uint16_t(k));
        return *this;
    }
    Otmg& pad() {
        if (bytes.size() % 2)
            bytes.push_back(0);
        return *this;
    }
    // Appends the end item, code 0, and returns a copy of the body. Reading bytes directly instead
    // gives a body without an end, as SetUp does for the damaged resources.
    std::vector<uint8_t> end() {
        code(0);
        return bytes;
    }
};

class OneTimeMsgTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> unterminated = Otmg().text(1, "Never ends").bytes;
        std::vector<uint8_t> cutText = Otmg().code(1).bytes;
        cutText.push_back('x'); // a text without its NUL
        // Numbers 5 and 261 lie 256 apart and share one bit of the map. Number 21 has a whole text
        // but no end item, 22 stops inside a text, and 23 mixes a repeated title and unknown codes
        // into a valid body.
        ref = CarbonResourceMgr::OpenResFileFromBytes(ff::fork({
            {kOTMG, 5, "",
             Otmg()
                 .text(2, "Backup")
                 .text(1, "Back up ")
                 .text(1, "your ")
                 .text(1, "company.")
                 .kind(7)
                 .code(4)
                 .end()},
            {kOTMG, 261, "", Otmg().text(1, "Shares a bit with 5.").end()},
            {kOTMG, 20, "",
             Otmg()
                 .text(2, "About %1")
                 .text(1, "%1 has no sales tax.")
                 .text(10, "Set it up ")
                 .text(10, "in %1's record.")
                 .code(5)
                 .code(3)
                 .end()},
            {kOTMG, 21, "", unterminated},
            {kOTMG, 22, "", cutText},
            {kOTMG, 23, "",
             Otmg().text(2, "First").text(2, "Second").code(7).code(11).kind(1).text(1, "Body").end()},
        }));
        ASSERT_GT(ref, 0);
        prefs = std::make_shared<Prefs>();
        prefs->setHOneTimeMsgMap(std::make_shared<TFBitMap>(kOneTimeMapBits));
        PrefSetPref(prefs);
    }
    void TearDown() override {
        CarbonResourceMgr::CloseResFile(ref);
        // Prefs are reached through a global, so they are withdrawn here to keep a silenced
        // message from carrying over into the next test.
        PrefSetPref(nullptr);
        TFScripting::setExecuting(false);
    }
    // Call it only after an alert has been shown, since an empty list has no last element.
    const AlertRequest& last() const { return alerts.shown.last(); }

    int16_t ref = 0;
    std::shared_ptr<Prefs> prefs;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
};

} // namespace

TEST_F(OneTimeMsgTest, MessagesSharingABitAreSilencedTogether) {
    alerts.answer(1, true);
    EXPECT_EQ(OneTimeMessage(5), kOneTimeFirst);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(OneTimeMessageAsked(5));
    EXPECT_TRUE(OneTimeMessageAsked(261));
    EXPECT_TRUE(prefs->hOneTimeMsgMap()->GetBit(5));

    // A silenced message answers as if its first button had been pressed, so callers go on as
    // before. Only the unchanged alert count shows that nothing appeared.
    EXPECT_EQ(OneTimeMessage(261), kOneTimeFirst);
    EXPECT_EQ(alerts.shown.size(), 1); // not shown again
    EXPECT_TRUE(AnyOneTimeSet());

    // Called without arguments it clears the whole map, which makes both messages active again.
    OneTimeMessageSetState();
    EXPECT_FALSE(AnyOneTimeSet());
    alerts.answer(1);
    EXPECT_EQ(OneTimeMessage(261), kOneTimeFirst);
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_FALSE(OneTimeMessageAsked(5)); // the box was not ticked this time
}

TEST_F(OneTimeMsgTest, OnlyTheFirstButtonWithTheBoxTickedSilences) {
    // The box is ticked but the second button is pressed, so the tick is ignored. The next call
    // has the first button without the tick, which is not enough either.
    alerts.answer(2, true);
    EXPECT_EQ(OneTimeMessage(5), kOneTimeOther);
    EXPECT_FALSE(OneTimeMessageAsked(5));
    alerts.answer(1, false);
    EXPECT_EQ(OneTimeMessage(5), kOneTimeFirst);
    EXPECT_FALSE(OneTimeMessageAsked(5));

    // While a script runs the alert answers at once and the message stays active.
    {
        TFScripting::Scope scripting;
        EXPECT_EQ(OneTimeMessage(5), kOneTimeFirst);
    }
    // Still the two alerts from before the script: the scripted call returned the first button
    // without reaching the presenter.
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_FALSE(OneTimeMessageAsked(5));
}

TEST_F(OneTimeMsgTest, ResourceGivesTextsKindAndButtons) {
    alerts.answer(1);
    OneTimeMessage(5);
    // The pieces are joined; kind 7 counts as a note; button set 4 adds Cancel.
    EXPECT_EQ(last().message, QStringLiteral("Backup"));
    EXPECT_EQ(last().informativeText, QStringLiteral("Back up your company."));
    EXPECT_EQ(last().kind, TFStandardAlert::kNote);
    EXPECT_EQ(last().buttons, (QStringList{"OK", "Cancel"}));
    EXPECT_TRUE(last().showsSuppressionCheckBox);

    // No kind item: the informational style. The parameter fills message, explanation and title; the
    // caller's titles rename the first button and add a Cancel button that can be the default.
    alerts.answer(1);
    // "Acme" replaces %1 in all three texts, "Not Now" names the added Cancel button and "Set Up"
    // the first one. The final true makes Cancel the default, hence default button 2 below.
    OneTimeMessage(20, nullptr, "Acme", "Not Now", "Set Up", true);
    EXPECT_EQ(last().style, AlertRequest::Style::Informational);
    EXPECT_EQ(last().windowTitle, QStringLiteral("About Acme"));
    // The pieces with code 10 form an explanation, so the title stays on the window and the code 1
    // text is the bold message. Message 5 has no such pieces, and its title therefore moved up to
    // become the message.
    EXPECT_EQ(last().message, QStringLiteral("Acme has no sales tax."));
    EXPECT_EQ(last().informativeText, QStringLiteral("Set it up in Acme's record."));
    EXPECT_EQ(last().buttons, (QStringList{"Set Up", "Not Now"}));
    EXPECT_EQ(last().defaultButton, 2);

    // Only the first title counts; codes without meaning are passed over; kind 1 is a caution.
    alerts.answer(1);
    OneTimeMessage(23);
    EXPECT_EQ(last().message, QStringLiteral("First"));
    EXPECT_EQ(last().informativeText, QStringLiteral("Body"));
    EXPECT_EQ(last().kind, TFStandardAlert::kCaution);
    EXPECT_EQ(last().buttons, QStringList{"OK"});
}

TEST_F(OneTimeMsgTest, NothingToShowAnswersThree) {
    EXPECT_EQ(OneTimeMessage(99), kOneTimeNotShown); // no such resource
    // A body without its end item is refused as a whole, even though its only text could be read.
    EXPECT_EQ(OneTimeMessage(21), kOneTimeNotShown); // no end item
    EXPECT_EQ(OneTimeMessage(22), kOneTimeNotShown); // a text cut off
    EXPECT_TRUE(alerts.shown.isEmpty());

    OtMsg filled;
    filled.title = QStringLiteral("already");
    // Resource 5 is well formed; the refusal comes from the target, which must be empty when it is
    // passed in.
    EXPECT_FALSE(BuildOTMsgFromResource(CarbonResourceMgr::Resource(kOTMG, 5), filled));

    // Without a map nothing could be remembered, so even the valid message 5 is not shown, and
    // both queries answer false.
    prefs->setHOneTimeMsgMap(nullptr);
    EXPECT_EQ(OneTimeMessage(5), kOneTimeNotShown);
    EXPECT_FALSE(OneTimeMessageAsked(5));
    EXPECT_FALSE(AnyOneTimeSet());
}

TEST_F(OneTimeMsgTest, MapTravelsWithPreferenceGroupOne) {
    // The 0xEE bytes on both sides of the array reveal a save that writes beyond it.
    struct PrefGroup1 {
        uint8_t before = 0xEE;
        uint8_t oneTimeMsgs[kOneTimeMsgsBytes] = {};
        uint8_t after = 0xEE;
    } record;
    // Bit n lies in byte n / 8 under the mask 1 << (n % 8). Message 5 is therefore byte 0, and
    // byte 99 with the same mask is 99 * 8 + 5 = 797.
    record.oneTimeMsgs[0] = 1 << 5;  // message 5
    record.oneTimeMsgs[99] = 1 << 5; // bit 797, the last one

    auto fresh = std::make_shared<Prefs>();
    OneTimeLoadMapFromPrefs(record, fresh.get());
    ASSERT_NE(fresh->hOneTimeMsgMap(), nullptr);
    EXPECT_EQ(fresh->hOneTimeMsgMap()->size(), kOneTimeMapBits);
    EXPECT_TRUE(fresh->hOneTimeMsgMap()->GetBit(5));
    EXPECT_TRUE(fresh->hOneTimeMsgMap()->GetBit(797));

    fresh->hOneTimeMsgMap()->ClearBit(5);
    fresh->hOneTimeMsgMap()->SetBit(12);
    OneTimeSaveMapToPrefs(record, fresh.get());
    // Saving overwrites the old bytes rather than adding to them: clearing bit 5 empties byte 0,
    // and bit 12 lands in byte 1 as 1 << 4.
    EXPECT_EQ(record.oneTimeMsgs[0], 0);
    EXPECT_EQ(record.oneTimeMsgs[1], 1 << 4);
    EXPECT_EQ(record.before, 0xEE);
    EXPECT_EQ(record.after, 0xEE);
}
