/*
 * Exercises the keyboard helpers and the fixed control sizes without real input or a screen.
 * Modifier keys come from a replaceable source, which a test feeds from a local variable, and key
 * presses are passed in as plain arguments. The source, the preferences and the log folder outlive
 * a single test, so each test that sets one resets it before it ends.
 */
#include "core/base/AlertService.h"
#include "core/base/DebugLog.h"
#include "core/base/SystemMetrics.h"
#include "prefs/Prefs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(KeyboardGlueTest, OverrideKindsTestTheirKeys) {
    ModifierState held;
    bool askedLive = false;
    // The source reads held by reference, so assigning to held changes the pressed keys for the
    // next query without installing a new source.
    SetModifierSource([&](bool live) {
        askedLive = live;
        return held;
    });
    // Holds one modifier at a time and joins the names of those that answer. A kind reacting to
    // two keys would give "command shift" and fail, so each row below also proves that the other
    // keys are ignored.
    const auto keysThatAnswer = [&](uint16_t kind, bool live) {
        QString keys;
        for (const auto& [name, state] : {std::pair{"command", ModifierState{false, false, true, false}},
                                          std::pair{"shift", ModifierState{true, false, false, false}},
                                          std::pair{"caps", ModifierState{false, false, false, true}},
                                          std::pair{"option", ModifierState{false, true, false, false}}}) {
            held = state;
            if (KeyboardOverride(kind, live))
                keys += QString::fromLatin1(name) + QLatin1Char(' ');
        }
        return keys.trimmed();
    };
    const std::pair<uint16_t, const char*> kinds[] = {
        {1, "command"}, {7, "command"}, {2, "shift"},  {11, "shift"},  {9, "caps"},    {13, "caps"},
        {0, "option"},  {6, "option"},  {8, "option"}, {10, "option"}, {12, "option"}, {14, "option"},
        {3, "option"},  {4, "option"},  {5, ""},       {15, ""},       {400, ""},
    };
    // Even kinds ask for the live state and odd ones for the event's, so both ways are used across
    // the table.
    for (auto [kind, keys] : kinds)
        EXPECT_EQ(keysThatAnswer(kind, kind % 2 == 0), QString::fromLatin1(keys)) << kind;
    EXPECT_TRUE(askedLive);

    // The debugging preference stands in for Option when the event's flags are asked, never live.
    held = {};
    // No key is held here, so a true answer can come only from the preference. It covers kinds 3
    // and 4 but not kind 0, although all three answer to Option.
    WriteString("debugging", "bypassbackup", "yes");
    EXPECT_TRUE(KeyboardOverride(3, false));
    EXPECT_TRUE(KeyboardOverride(4, false));
    EXPECT_FALSE(KeyboardOverride(3, true));
    EXPECT_FALSE(KeyboardOverride(0, false));
    WriteString("debugging", "bypassbackup", "no");
    EXPECT_FALSE(KeyboardOverride(3, false));
    WriteString("debugging", "bypassbackup", "");

    held = {true, true, true, false};
    EXPECT_TRUE(KeyTest::IsShiftKeyDown() && KeyTest::IsOptionKeyDown() && KeyTest::IsCommandKeyDown());
    // The installed source refers to locals of this test, so it must go before they do.
    SetModifierSource({});
}

TEST(KeyboardGlueTest, Accelerators) {
    // Letters count up from 1360 whatever their case, so 'z' is 1360 + 25 = 1385. Digits follow
    // from 1386, so '9' is 1386 + 9 = 1395. Other characters give 0.
    const std::pair<uint16_t, int16_t> keys[] = {{'a', 1360}, {'A', 1360}, {'z', 1385}, {'Z', 1385},
                                                 {'0', 1386}, {'9', 1395}, {'-', 0},    {0xE9, 0}};
    for (auto [key, command] : keys)
        EXPECT_EQ(KeyToAccelerator(key), command) << key;
    // The first letter decides: 'P' is 15 places after 'A', and 1360 + 15 = 1375.
    EXPECT_EQ(StringToAccelerator(QStringLiteral("Print")), 1375);
    EXPECT_EQ(StringToAccelerator(QString()), 0);
}

// A press of the same key adds one and a press of the other key starts again at 1. A release
// changes nothing: it answers the running count for the key pressed last and 0 for the other one.
TEST(KeyboardGlueTest, HomeAndEndCountPressesInARow) {
    KeyCounter counter;
    const uint16_t home = KeyCounter::kHomeKey, end = KeyCounter::kEndKey;
    EXPECT_EQ(counter.GetCount(end, true), 1);
    EXPECT_EQ(counter.GetCount(end, true), 2);
    EXPECT_EQ(counter.GetCount(end, true), 3);
    EXPECT_EQ(counter.GetCount(end, false), 3);
    EXPECT_EQ(counter.GetCount(home, true), 1);
    EXPECT_EQ(counter.GetCount(end, false), 0);
    EXPECT_EQ(counter.GetCount(end, true), 1);
    EXPECT_EQ(counter.GetCount(home, false), 0);

    QTemporaryDir dir;
    DebugSetLogsFolder(dir.path());
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    // A key that is neither Home nor End gives 0 and is reported in the log, but it leaves the
    // running count alone, so End still answers 1 below.
    EXPECT_EQ(counter.GetCount('x', true), 0);
    QFile log(dir.filePath(QStringLiteral("Tallyfold.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("C=298,"));
    EXPECT_EQ(counter.GetCount(end, false), 1);
    // Logging must leave the scratch folder before dir deletes it.
    DebugSetLogsFolder(QString());
}

TEST(KeyboardGlueTest, ControlSizes) {
    const SystemMetrics* m = TFGetSystemMets();
    EXPECT_EQ(m->pushButtonHeight(), 20);
    EXPECT_EQ(m->pushButtonEndCapWidth(), 14);
    EXPECT_EQ(m->pushButtonShadowSizeRect(), QRectF(4, 6, 8, 6));
    EXPECT_EQ(m->checkBoxHeight(), 18);
    EXPECT_EQ(m->radioButtonWidth(), 18);
    EXPECT_EQ(m->normalPopupButtonHeight(), 20);
    EXPECT_EQ(m->smallPopupButtonHeight(), 17);
    EXPECT_EQ(ClientTop(), 2); // no screens in a core test
}
