// The password rules of an institution's profile: the sentence that describes them and the checks.

#include "banking/PasswordRules.h"
#include "core/base/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// Builds profile records by hand and compares the rule functions' answers with exact English
// sentences. An empty argument to rules() leaves that field without a value, which is how the
// cases express a rule the profile does not give. Two tests run tables of cases, one for the
// describing sentence and one for the first failed rule; a third goes through the confirmation
// check, which adds the old password and the repeated one. The last test changes the process-wide
// user defaults and has to undo that.
OFXRecordPtr rules(const QString& min, const QString& max, const QString& type, const QString& spaces,
                   const QString& special, const QString& caseSensitive = {}) {
    // All six fields are declared whatever is passed; the loop below decides which of them hold a
    // value.
    auto record = std::make_shared<OFXPlainRecord>(
        QStringLiteral("signOnInfoProfile"),
        QStringList{"min", "max", "charType", "caseSensitive", "special", "spaces"});
    const std::pair<const char*, QString> values[]{{"min", min},         {"max", max},
                                                   {"charType", type},   {"spaces", spaces},
                                                   {"special", special}, {"caseSensitive", caseSensitive}};
    for (const auto& [field, value] : values)
        if (!value.isEmpty())
            record->setTextValue(QString::fromLatin1(field), value);
    return record;
}

TEST(PasswordRules, TheSentenceFollowsTheRules) {
    struct Case {
        const char* what;
        OFXRecordPtr record;
        QString sentence;
    };
    // A missing value is not the same as "Y": without a spaces value the sentence forbids spaces,
    // while "Y" adds nothing. A missing charType drops the clause about letters and numbers, and
    // case is mentioned only in the row that passes "Y" for it.
    const std::vector<Case> cases{
        {"letters and numbers, nothing else, case sensitive",
         rules("6", "12", "ALPHAANDNUMERIC", "N", "N", "Y"),
         "Your password must be between 6 and 12 characters long. Your password must contain both letters "
         "and "
         "numbers, no spaces and no special characters such as punctuation. Your password is case "
         "sensitive."},
        {"digits, spaces and specials allowed", rules("4", "8", "NUMERICONLY", "Y", "Y"),
         "Your password must be between 4 and 8 characters long. No letters."},
        {"no class, spaces and specials allowed", rules("4", "8", "", "Y", "Y"),
         "Your password must be between 4 and 8 characters long."},
        {"no class, no specials", rules("4", "8", "", "Y", "N"),
         "Your password must be between 4 and 8 characters long. Your password must contain no special "
         "characters "
         "such as punctuation."},
        {"no class, spaces missing", rules("4", "8", "", "", "Y"),
         "Your password must be between 4 and 8 characters long. Your password must contain no spaces."},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure message for this pass of the loop only.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(banking::PasswordRulesString(c.record.get()), c.sentence);
    }
    // No record gives an empty text, not a crash.
    EXPECT_EQ(banking::PasswordRulesString(nullptr), QString());
}

TEST(PasswordRules, TheFirstFailedRuleGivesTheMessage) {
    struct Case {
        const char* what;
        OFXRecordPtr record;
        QString password;
        QString failure; // empty: passes
    };
    const auto mixed = rules("6", "12", "ALPHAANDNUMERIC", "N", "N");
    // The order of the checks shows in passwords that break several rules. "abc 123" has 7
    // characters, so length passes, and the space is reported before punctuation, although a later
    // row shows that a space also counts as special. "abcdefghij123" has 13 characters, one over
    // the maximum. Accented letters must count as letters, so a test for a to z alone would fail
    // here.
    const std::vector<Case> cases{
        {"too short", mixed, "ab1", "Your password is too short, it must be at least 6 characters long"},
        {"too long", mixed, "abcdefghij123",
         "Your password is too long, it must be at less than 12 characters long"},
        {"a space", mixed, "abc 123", "You cannot put spaces in your password"},
        {"punctuation", mixed, "abc!123", "Your password cannot contain punctuation marks"},
        {"letters only", mixed, "abcdefg", "Your password must contain both letters and numbers"},
        {"good", mixed, "abc123", ""},
        {"a space counts as special", rules("1", "20", "", "Y", "N"), "a b",
         "Your password cannot contain punctuation marks"},
        {"accented letters are letters", rules("1", "20", "ALPHAONLY", "N", "N"),
         QString::fromUtf8("d\u00e9j\u00e0"), ""},
        {"a digit among letters", rules("1", "20", "ALPHAONLY", "N", "N"), "abc1",
         "Your password can only contain letters"},
        {"a letter among digits", rules("1", "20", "NUMERICONLY", "N", "N"), "12a4",
         "Your password can only contain numbers"},
        {"no maximum allows any length", rules("2", "", "", "Y", "Y"), QString(200, QLatin1Char('x')), ""},
        {"a zero maximum too", rules("2", "0", "", "Y", "Y"), QString(40, QLatin1Char('x')), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto failure = banking::PasswordRuleFailure(c.record.get(), c.password);
        // No failure becomes an empty text, which matches the empty expectation of the passing
        // rows.
        EXPECT_EQ(failure.value_or(QString()), c.failure);
        EXPECT_EQ(banking::PasswordIsValid(c.record.get(), c.password), c.failure.isEmpty());
    }
    // Without a record there are no rules, so even a space and punctuation pass.
    EXPECT_TRUE(banking::PasswordIsValid(nullptr, QStringLiteral(" !")));
}

TEST(PasswordRules, TheAssistantChecksTheOldPasswordAndTheConfirmationFirst) {
    const auto mixed = rules("6", "12", "ALPHAANDNUMERIC", "N", "N");
    // The arguments after the record are the new password, its confirmation and the old one. All
    // three are equal here, and the match with the old one is reported.
    EXPECT_EQ(
        banking::PasswordIsValidConfirm(mixed.get(), "abc123", "abc123", "abc123").value_or(""),
        QStringLiteral("The password you entered is the same as the old one. Please enter a new password"));
    EXPECT_EQ(banking::PasswordIsValidConfirm(mixed.get(), "abc123", "abc124", "old").value_or(""),
              QStringLiteral("The passwords you entered do not match. Please reenter them"));
    // "ab" is new and confirmed, so the check reaches the rules; it also lacks a digit, but length
    // is reported first.
    EXPECT_EQ(banking::PasswordIsValidConfirm(mixed.get(), "ab", "ab", "old").value_or(""),
              QStringLiteral("Your password is too short, it must be at least 6 characters long"));
    EXPECT_FALSE(banking::PasswordIsValidConfirm(mixed.get(), "abc123", "abc123", "old"));
    // Canonically equal texts match in the first steps; the last step compares character by character.
    const QString composed = QString::fromUtf8("caf\u00e9 1");
    // An e followed by a combining accent: 7 characters against 6 in the composed form, though
    // both display alike. The rules allow 1 to 20 characters with spaces and specials, so nothing
    // else can refuse it.
    const QString decomposed = QString::fromUtf8("cafe\u0301 1");
    EXPECT_EQ(
        banking::PasswordIsValidConfirm(rules("1", "20", "", "Y", "Y").get(), composed, decomposed, "old")
            .value_or(""),
        QStringLiteral("The two passwords are not the same"));
}

TEST(PasswordRules, TheBypassNeedsTheDebuggingPreference) {
    auto& defaults = UserDefaults::standardUserDefaults();
    // With the preference unset, the bypass is off.
    EXPECT_FALSE(banking::PasswordRulesBypassAllowed());
    // "1" does not switch it on, although it often stands for true.
    for (const auto& [value, allowed] : {std::pair{"yes", true}, {"Y", true}, {"no", false}, {"1", false}}) {
        defaults.setObject(QStringLiteral("debugging:bypasspasswordrules"), QString::fromLatin1(value));
        EXPECT_EQ(banking::PasswordRulesBypassAllowed(), allowed) << value;
    }
    // The defaults are shared by the whole process, so a value left here would reach later tests.
    // The loop uses EXPECT, which does not return early, so this line is still reached after a
    // mismatch.
    defaults.removeObjectForKey(QStringLiteral("debugging:bypasspasswordrules"));
}

} // namespace
