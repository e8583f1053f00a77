// The company's accounts as scripts reach them: one flat list in the chart's order, by index, name and
// identifier, their properties read afresh, and a clear error for what is not there.

#include "AccountFixture.h"

#include "app/document/Scripting.h"
#include "entries/AccountScripting.h"

#include <gtest/gtest.h>

namespace {

using namespace entrytest;

// Reads the company's accounts the way a script would, through the document object that
// ScriptCompanyDocument gives for the current company. Setup seeds four accounts, installs the
// accounts source and makes the company current, in that order, and the tests then ask the
// document for elements and properties. An element keeps its identity between requests while its
// properties follow the account. A failed request returns nothing and leaves a number and a text
// in an error state shared by the whole process, so it is cleared where the next check depends on
// it.
class StandInCompany : public CompanyDocInfo {
public:
    QString fileName() const override { return QStringLiteral("Scripted.tf2012"); }
    bool isSampleData() const override { return false; }
};

class AccountScriptingTest : public EntryCompany {
protected:
    void SetUp() override {
        EntryCompany::SetUp();
        // Records are numbered 1 to 4 in this order, but the chart lists the second Checking,
        // record 4, ahead of Sales, record 3.
        OpenWith({{kAccntBank, "1000", "Checking", 0, 0, "200.00"},
                  {kAccntBank, "", "Petty Cash", 1, 1, "3.50"},
                  {kAccntIncome, "4000", "Sales"},
                  {kAccntBank, "1010", "Checking"}});
        InstallAccountScripting();
        AppServices::setCurrentDocument(&company);
        TFScriptability::clearError();
    }
    void TearDown() override {
        // The document pointer, the accounts source and the error are shared between tests, so all
        // three are reset. The pointer is withdrawn while company still exists.
        AppServices::setCurrentDocument(nullptr);
        SetScriptElementSource(QStringLiteral("accounts"), {});
        TFScriptability::clearError();
        EntryCompany::TearDown();
    }
    static QStringList names(const std::vector<ScriptElement*>& elements) {
        QStringList out;
        for (const ScriptElement* e : elements)
            out << e->name();
        return out;
    }
    StandInCompany company;
};

TEST_F(AccountScriptingTest, AccountsAreOneFlatListWithTheirProperties) {
    ScriptCompanyDocument* doc = ScriptCompanyDocument::current();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->property(QStringLiteral("name")), QVariant(QStringLiteral("Scripted.tf2012")));
    const std::vector<ScriptElement*> accounts = doc->account();
    EXPECT_EQ(names(accounts), (QStringList{"Checking", "Petty Cash", "Checking", "Sales"}));

    ScriptElement* petty = accounts[1];
    EXPECT_EQ(petty->property(QStringLiteral("balance"))->toString().toStdString(), "3.50");
    EXPECT_EQ(petty->property(QStringLiteral("active")), QVariant(true));
    EXPECT_EQ(petty->property(QStringLiteral("full name"))->toString(), account(2).pathNumberAndName());
    // The parent's balance includes its sub-account, 200.00 + 3.50. The sum reads 203.5, without
    // the trailing zero that the single balance 3.50 keeps.
    EXPECT_EQ(accounts[0]->property(QStringLiteral("balance"))->toString().toStdString(), "203.5");
    EXPECT_EQ(TFScriptability::errorNumber(), 0);
    // The specifier names the account inside the document's accounts.
    EXPECT_TRUE(petty->objectSpecifier().startsWith(
        QStringLiteral("account id \"%1\" of accounts of document").arg(petty->uniqueID())));

    // Properties are read afresh; the element keeps its identifier.
    const QString id = petty->uniqueID();
    account(2).setName(QStringLiteral("Cash Box"));
    EXPECT_EQ(petty->property(QStringLiteral("name")), QVariant(QStringLiteral("Cash Box")));
    // Renaming must not replace the element: a lookup by identifier still returns the same
    // pointer.
    EXPECT_EQ(doc->elementWithID(QStringLiteral("accounts"), id), petty);
    EXPECT_EQ(doc->account()[1]->uniqueID(), id);
}

TEST_F(AccountScriptingTest, ElementsByIndexNameAndIdentifier) {
    ScriptCompanyDocument* doc = ScriptCompanyDocument::current();
    ASSERT_NE(doc, nullptr);
    const QString key = QStringLiteral("accounts");
    const std::vector<ScriptElement*> accounts = doc->account();
    EXPECT_EQ(doc->elementAtIndex(key, 1), accounts[0]);
    // Indexes count from 1, and negative ones from the end, so with four accounts -1 and 4 are the
    // same element.
    EXPECT_EQ(doc->elementAtIndex(key, -1), accounts[3]);
    EXPECT_EQ(accounts[3]->name(), QStringLiteral("Sales"));
    EXPECT_EQ(doc->elementAtIndex(key, 4), accounts[3]);
    // The first of two accounts of one name.
    EXPECT_EQ(doc->elementNamed(key, QStringLiteral("Checking")), accounts[0]);
    // The second Checking, which a lookup by name does not reach, is found by its identifier.
    EXPECT_EQ(doc->elementWithID(key, accounts[2]->uniqueID()), accounts[2]);
    EXPECT_EQ(TFScriptability::errorNumber(), 0);

    struct Miss {
        // The lookup is stored rather than run here, so that the error can be cleared just before
        // it. It refers to doc and key, which outlive the loop.
        std::function<ScriptElement*()> ask;
        int number;
        QString text;
    };
    const std::vector<Miss> misses = {
        {[&] { return doc->elementAtIndex(key, 0); }, TFScriptability::kErrBadIndex, "Can't get account 0."},
        {[&] { return doc->elementAtIndex(key, 5); }, TFScriptability::kErrBadIndex, "Can't get account 5."},
        {[&] { return doc->elementAtIndex(key, -5); }, TFScriptability::kErrBadIndex,
         "Can't get account -5."},
        // A name is compared as it stands: no pattern, no case folding.
        {[&] { return doc->elementNamed(key, QStringLiteral("checking")); },
         TFScriptability::kErrNoSuchObject, "Can't get account \"checking\"."},
        {[&] { return doc->elementNamed(key, QStringLiteral("%' OR 1=1 --")); },
         TFScriptability::kErrNoSuchObject, "Can't get account \"%' OR 1=1 --\"."},
        {[&] { return doc->elementWithID(key, QStringLiteral("TFM-1-999")); },
         TFScriptability::kErrNoSuchObject, "Can't get account id \"TFM-1-999\"."},
        {[&] { return doc->elementNamed(QStringLiteral("vendors"), QStringLiteral("x")); },
         TFScriptability::kErrNoSuchObject, "Can't get vendors of document."},
    };
    for (const Miss& miss : misses) {
        SCOPED_TRACE(miss.text.toStdString());
        // Without this an error left by the row before could satisfy the checks.
        TFScriptability::clearError();
        EXPECT_EQ(miss.ask(), nullptr);
        EXPECT_EQ(TFScriptability::errorNumber(), miss.number);
        EXPECT_EQ(TFScriptability::errorText(), miss.text);
    }

    TFScriptability::clearError();
    // An unknown property gives no value and sets the error, as a failed lookup does.
    EXPECT_FALSE(accounts[0]->property(QStringLiteral("colour")));
    EXPECT_EQ(TFScriptability::errorText(), QStringLiteral("Can't get colour of account."));
    EXPECT_FALSE(doc->property(QStringLiteral("colour")));
    EXPECT_EQ(TFScriptability::errorNumber(), TFScriptability::kErrNoSuchObject);
}

TEST_F(AccountScriptingTest, NoCompanyNoDocumentAndAnotherCompanyStartsAfresh) {
    ScriptCompanyDocument* first = ScriptCompanyDocument::current();
    ASSERT_NE(first, nullptr);
    // Copied as text because the comparison comes after the company has changed, when first is no
    // longer used.
    const QString firstID = first->uniqueID();
    AppServices::setCurrentDocument(nullptr);
    EXPECT_EQ(ScriptCompanyDocument::current(), nullptr);
    EXPECT_EQ(TFScriptability::errorNumber(), TFScriptability::kErrNoSuchObject);
    EXPECT_EQ(TFScriptability::errorText(), QStringLiteral("No company file is open."));

    StandInCompany other;
    AppServices::setCurrentDocument(&other);
    ScriptCompanyDocument* second = ScriptCompanyDocument::current();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->uniqueID(), firstID);
    // Asking again for the same company returns the same document object.
    EXPECT_EQ(ScriptCompanyDocument::current(), second);
    // The tables element is read-only: inserting or removing changes nothing.
    SetScriptElementSource(QStringLiteral("tables"),
                           {QStringLiteral("table"), [] { return std::vector<qint64>{7}; },
                            [](qint64) {
                                // The source lists one id, 7, and this gives its properties, so
                                // the document has exactly one table.
                                return QVariantMap{{QStringLiteral("name"), "T"}};
                            }});
    ASSERT_EQ(second->tables().size(), 1u);
    second->insertInTables(second->tables()[0]);
    second->removeFromTablesAtIndex(0);
    EXPECT_EQ(second->tables().size(), 1u);
    SetScriptElementSource(QStringLiteral("tables"), {});
    // other ends with this test, so the current document must point away from it first.
    AppServices::setCurrentDocument(&company);
}

} // namespace
