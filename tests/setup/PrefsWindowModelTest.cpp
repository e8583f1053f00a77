// The preferences window's logic without its widgets: the history of panes, the search of the overview's
// buttons, and the conversions the panes show and store.

#include "setup/PrefsWindowModel.h"

#include "setup/PasswordPaneModel.h"
#include "users/PasswordVerifier.h"

#include "prefs/Prefs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace setup;

// Checks the setup functions by feeding them literal values, with no window made. The conversions
// run mostly from tables of rows, in both directions where a choice is shown and then stored, so a
// code changed on one side alone fails. The history and password tests instead walk one object
// through a sequence, where later checks rest on the state earlier steps left, so their order
// matters. The dictionaries come from the program's bundle, while the sound files are made in a
// temporary folder.
TEST(PrefsHistoryTest, BackReturnsAndANewPaneKeepsTheForwardEntry) {
    PrefsHistory h;
    EXPECT_FALSE(h.hasPrevious());
    EXPECT_FALSE(h.goBack());
    h.choose(1); // A
    h.choose(8); // B
    ASSERT_TRUE(h.goBack());
    EXPECT_EQ(h.shown(), 1);
    EXPECT_TRUE(h.hasNext());
    h.choose(5); // C
    // Choosing 5 after going back does not drop the forward entry 8, unlike the history of a web
    // browser.
    EXPECT_EQ(h.forward(), QList<int>({8}));
    ASSERT_TRUE(h.goForward());
    EXPECT_EQ(h.shown(), 8);
    // The history starts on pane 0. Choosing 1 and then 8 makes the back list {0, 1}; going back
    // to 1 leaves {0}; choosing 5 puts 1 on it again, and going forward to 8 adds 5.
    EXPECT_EQ(h.back(), (QList<int>{0, 1, 5}));
    h.show(3); // a search result: no entry
    EXPECT_EQ(h.back().size(), 3);
}

TEST(PrefsSearchTest, TitlesAndTermsLightUpTheirButtons) {
    const std::vector<PrefsSearchButton> buttons = {{1, QStringLiteral("Company Information")},
                                                    {7, QStringLiteral("Sales")},
                                                    {8, QStringLiteral("Sales Tax")},
                                                    {2, QStringLiteral("General")}};
    QVariantMap terms;
    terms.insert(QStringLiteral("Company Information"),
                 QVariantList{QStringLiteral("Federal Tax ID"), QStringLiteral("Logo"),
                              QStringLiteral("Income tax form")});
    // "Tax Item" also contains "tax", but the title "Sales Tax" matches by itself, so this term
    // must stay out of the menu. That leaves the two terms of pane 1, since "Logo" does not match.
    terms.insert(QStringLiteral("Sales Tax"), QVariantList{QStringLiteral("Tax Item")});

    const PrefsSearchResult tax = SearchPrefButtons(QStringLiteral("tax"), buttons, terms);
    EXPECT_EQ(tax.highlighted, (QList<int>{1, 8}));
    // Only the panes whose title does not match give menu terms; a term keeps its own spelling.
    ASSERT_EQ(tax.menuTerms.size(), 2);
    EXPECT_EQ(tax.menuTerms[0], (std::pair<QString, int>{QStringLiteral("Federal Tax ID"), 1}));
    EXPECT_EQ(tax.menuTerms[1], (std::pair<QString, int>{QStringLiteral("Income tax form"), 1}));

    // An empty search lights up nothing, although an empty string counts as contained in any
    // title.
    EXPECT_TRUE(SearchPrefButtons(QString(), buttons, terms).highlighted.isEmpty());
    const PrefsSearchResult none = SearchPrefButtons(QStringLiteral("zebra"), buttons, terms);
    EXPECT_TRUE(none.highlighted.isEmpty());
    EXPECT_TRUE(none.menuTerms.isEmpty());
    // A missing dictionary: titles only.
    EXPECT_EQ(SearchPrefButtons(QStringLiteral("SALES t"), buttons, {}).highlighted, QList<int>({8}));
    // The first letter of a word is raised and the rest lowered; the double space is kept, so the
    // words are not split and joined again with single spaces.
    EXPECT_EQ(CapitalizeWords(QStringLiteral("sALES  tax")), QStringLiteral("Sales  Tax"));
}

TEST(PrefsSearchTest, TheBundleDictionariesLoad) {
    const QVariantMap terms = LoadBundleDictionary(QStringLiteral("prefsFindDictionary.plist"));
    EXPECT_FALSE(terms.value(QStringLiteral("Company Information")).toList().isEmpty());
    const QVariantMap undo = LoadBundleDictionary(QStringLiteral("prefUndoLookup.plist"));
    EXPECT_EQ(undo.value(QStringLiteral("companyName")).toString(), QStringLiteral("Company Name"));
    // A file that is not there gives an empty map, which the search accepts and then goes by
    // titles alone.
    EXPECT_TRUE(LoadBundleDictionary(QStringLiteral("missing.plist")).isEmpty());
}

TEST(PrefsObservedKeysTest, OnlyKeysOfThePreferenceObject) {
    const QStringList& keys = PrefsObservedKeys();
    for (const QString& key : {QStringLiteral("companyName"), QStringLiteral("salesTaxEnabled"),
                               QStringLiteral("defaultMarkup"), QStringLiteral("inventory")})
        EXPECT_TRUE(keys.contains(key)) << key.toStdString();
    // The observed keys must be a subset of the preference object's keys, so a key added to the
    // list but unknown to Prefs fails here.
    for (const QString& key : keys)
        EXPECT_TRUE(Prefs::keys().contains(key)) << key.toStdString();
    EXPECT_FALSE(keys.contains(QStringLiteral("useDefaultCheckingAccnt")));
}

// The text gives only the number. The previous amount decides whether the new percentage is of the
// money or the quantity kind, so "12.5" typed over a quantity stays a quantity. Text that is empty
// or no number gives no amount at all, not zero.
TEST(PrefsPaneConversionsTest, Markup) {
    const TFBalType money(10, 0);
    const TFBalType quantity(QntyCreate(kBalPositive, 3, 0, false));
    struct Row {
        const char* what;
        const char* text;
        TFBalType previous;
        bool stored;
        const char* shown;
    } rows[] = {
        {"whole percent of money", "25", money, true, "25.00"},
        {"fraction of a quantity", "12.5", quantity, true, "12.50"},
        {"not a number", "abc", money, false, ""},
        {"empty", "", money, false, ""},
    };
    for (const Row& r : rows) {
        const auto amount = MarkupFromText(QString::fromLatin1(r.text), r.previous);
        // Must be an ASSERT: the lines below dereference the amount, which a mismatch could leave
        // without a value.
        ASSERT_EQ(amount.has_value(), r.stored) << r.what;
        if (!amount)
            continue;
        EXPECT_TRUE(amount->isPercent()) << r.what;
        EXPECT_EQ(amount->kind(), r.previous.kind()) << r.what;
        EXPECT_EQ(MarkupText(*amount), QString::fromLatin1(r.shown)) << r.what;
    }
}

TEST(PrefsPaneConversionsTest, TaxFormAndTaxOwed) {
    const std::pair<int, int16_t> forms[] = {{0, 1000}, {1, 1255}, {2, 1613}, {3, 2000},
                                             {4, 2500}, {5, 2800}, {6, 3},    {7, 9990}};
    for (const auto& [index, code] : forms) {
        EXPECT_EQ(PaneTaxFormCode(index), code) << index;
        EXPECT_EQ(PaneTaxFormIndex(code), index) << code;
    }
    // Values outside the table do not survive a round trip: the unlisted code 1234 shows as the
    // "other" entry, and index 9 is stored as 3, the same code as index 6.
    EXPECT_EQ(PaneTaxFormIndex(1234), kPaneTaxFormOther);
    EXPECT_EQ(PaneTaxFormCode(9), 3);

    // The codes run against the menu order: code = 2 - index, so the first entry is stored as 2
    // and the last as 0.
    const std::pair<int, uint8_t> owed[] = {{0, 2}, {1, 1}, {2, 0}};
    for (const auto& [index, code] : owed) {
        EXPECT_EQ(TaxCollectedForIndex(index), code) << index;
        EXPECT_EQ(TaxPayableIndex(code), index) << int(code);
    }
    // An unknown code falls back to the first entry.
    EXPECT_EQ(TaxPayableIndex(3), 0);
    EXPECT_FALSE(TaxCollectedForIndex(3));
}

// The index is the setting less 2 (3 gives 1, 7 gives 5), except that setting 1 shares index 0
// with setting 2. The way back is therefore not exact: setting 1 shows index 0, which is stored as
// 2.
TEST(PrefsPaneConversionsTest, PayrollChoice) {
    const struct {
        int32_t setting;
        int index;
        const char* title;
    } rows[] = {{0, -2, "Get Started"},
                {1, 0, "Get Started"},
                {2, 0, "Edit Account"},
                {3, 1, "Launch"},
                {7, 5, "Get Started"}};
    for (const auto& r : rows) {
        EXPECT_EQ(PayrollMenuIndex(r.setting), r.index) << r.setting;
        EXPECT_EQ(PayrollButtonTitle(r.setting), QString::fromLatin1(r.title)) << r.setting;
    }
    EXPECT_EQ(PayrollSettingForMenuIndex(1), 3);
    EXPECT_EQ(PayrollSettingForMenuIndex(0), 2);
    // Index 4 does not become 6 by the same sum; it is stored as 2.
    EXPECT_EQ(PayrollSettingForMenuIndex(4), 2);
}

TEST(PrefsPaneConversionsTest, AddressJoinsTheLinesThatHaveText) {
    Prefs prefs;
    prefs.setAddrLine(1, QStringLiteral("12 Mill Lane"));
    prefs.setAddrLine(3, QStringLiteral("Springfield"));
    EXPECT_EQ(PaneAddressText(prefs), QStringLiteral("\n12 Mill Lane\nSpringfield"));
    prefs.setAddrLine(0, QStringLiteral("Acme"));
    EXPECT_EQ(PaneAddressText(prefs), QStringLiteral("Acme\n12 Mill Lane\nSpringfield"));
}

TEST(PasswordPaneModelTest, PairsApplyVerifiersOnly) {
    Prefs prefs;
    PasswordPaneModel pane(prefs);
    using P = PasswordPaneModel;
    // An 11th character is cut; a character is never cut in half.
    EXPECT_FALSE(pane.setText(P::Owner, false, QStringLiteral("abcdefghijk")));
    EXPECT_EQ(pane.text(P::Owner, false), QStringLiteral("abcdefghij"));
    bool cut = false;
    // The limit counts encoded bytes, not letters: nine letters and an accented one that takes two
    // bytes in UTF-8 make 11. The last character is dropped whole, leaving nine.
    EXPECT_EQ(P::cutToLimit(QStringLiteral("abcdefghi\u00e9"), &cut), QStringLiteral("abcdefghi"));
    EXPECT_TRUE(cut);

    pane.setText(P::Owner, false, QStringLiteral("secret"));
    EXPECT_FALSE(pane.applyEnabled()); // not confirmed
    pane.setText(P::Owner, true, QStringLiteral("secret"));
    EXPECT_TRUE(pane.applyEnabled());
    pane.apply();
    EXPECT_TRUE(PasswordVerifier::verify(QStringLiteral("secret"), prefs.ownerPswd()));
    EXPECT_FALSE(prefs.ownerPswd().contains(u"secret"));
    // Applying empties the typed fields, so the plain password does not linger in the pane.
    EXPECT_TRUE(pane.text(P::Owner, false).isEmpty());

    // The stored password typed again changes nothing.
    pane.setText(P::Owner, false, QStringLiteral("secret"));
    pane.setText(P::Owner, true, QStringLiteral("secret"));
    EXPECT_FALSE(pane.applyEnabled());
    // Empties the owner pair, so that the next apply has only the data-entry pair to act on.
    pane.clear(false);

    // Only the data-entry pair: the owner's verifier stays.
    const QString owner = prefs.ownerPswd();
    pane.setText(P::DataEntry, false, QStringLiteral("clerk"));
    pane.setText(P::DataEntry, true, QStringLiteral("clerk"));
    ASSERT_TRUE(pane.applyEnabled());
    pane.apply();
    EXPECT_EQ(prefs.ownerPswd(), owner);
    EXPECT_TRUE(PasswordVerifier::verify(QStringLiteral("clerk"), prefs.dataEntryPswd()));

    // The closing date goes with its password.
    EXPECT_EQ(pane.shownClosingDate(QDate(2026, 12, 29)), QDate(2026, 12, 29));
    pane.setText(P::ClosingDate, false, QStringLiteral("close"));
    pane.setText(P::ClosingDate, true, QStringLiteral("clos"));
    // "clos" does not confirm "close", so the date cannot be applied yet.
    EXPECT_FALSE(pane.applyDateEnabled());
    pane.clear(true);
    EXPECT_TRUE(pane.text(P::ClosingDate, false).isEmpty());
    pane.setText(P::ClosingDate, false, QStringLiteral("close"));
    pane.setText(P::ClosingDate, true, QStringLiteral("close"));
    ASSERT_TRUE(pane.hasPendingChanges());
    pane.applyDate(QDate(2026, 6, 30));
    // The argument is only the date to show while none is stored; once one is applied, the stored
    // date wins.
    EXPECT_EQ(pane.shownClosingDate(QDate(2026, 12, 29)), QDate(2026, 6, 30));
    EXPECT_FALSE(pane.hasPendingChanges());
}

TEST(SoundChoicesTest, BuiltInThenUserSoundsAndTheFallback) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("ui/BT_TINY"));
    QDir(dir.path()).mkpath(QStringLiteral("Sounds"));
    // The files are empty, so the choices rest on folder and name alone. The text file must be
    // left out, which makes three choices of four files.
    for (const char* f :
         {"ui/BT_TINY/Knock (Default).wav", "ui/BT_TINY/Tap.wav", "Sounds/mine.wav", "Sounds/notes.txt"}) {
        QFile file(QDir(dir.path()).filePath(QString::fromLatin1(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto choices = SoundChoices(QStringLiteral("BT_TINY"), dir.filePath(QStringLiteral("ui")),
                                      dir.filePath(QStringLiteral("Sounds")));
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].title, QStringLiteral("Knock (Default)"));
    // A choice's value keeps the folder name before the file name, and that is the form the stored
    // setting is compared with.
    EXPECT_EQ(choices[1].value, QStringLiteral("BT_TINY/Tap.wav"));
    EXPECT_EQ(choices[2].value, QStringLiteral("Sounds/mine.wav"));
    const QString registered = QStringLiteral("BT_TINY/Knock (Default).wav");
    struct Row {
        const char* what;
        const char* stored;
        int index;
        bool adopt;
    } rows[] = {
        {"built-in", "BT_TINY/Tap.wav", 1, false},
        {"user sound", "Sounds/mine.wav", 2, false},
        {"none", "BT_NONE", -1, false},
        {"stale", "BT_TINY/Gone.wav", 0, true},
    };
    // Only the stale row asks the caller to adopt: its sound is gone, but the registered one is in
    // the list at index 0. "BT_NONE" is a valid choice of silence, so it gives -1 and is not
    // replaced.
    for (const Row& r : rows) {
        bool adopt = false;
        EXPECT_EQ(SoundChoiceIndex(choices, QString::fromLatin1(r.stored), registered, &adopt), r.index)
            << r.what;
        EXPECT_EQ(adopt, r.adopt) << r.what;
    }
    // Starts as true to prove that the function clears it. With the registered sound gone too,
    // index 0 is merely the first choice and must not be adopted, so the index alone does not tell
    // the two cases apart.
    bool adopt = true;
    EXPECT_EQ(SoundChoiceIndex(choices, QStringLiteral("BT_TINY/Gone.wav"),
                               QStringLiteral("BT_TINY/Also gone.wav"), &adopt),
              0);
    EXPECT_FALSE(adopt);
}

} // namespace
