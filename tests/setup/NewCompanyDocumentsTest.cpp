// The readers of the new-company documents: the shipped documents read whole and agree with each other
// and with the tax-line table; account type names with and without spaces; a rejected document alerts
// once and gives none, a missing one gives none quietly; the accounts list text's sections.

#include "setup/NewCompanyDocuments.h"

#include "core/base/AlertService.h"
#include "records/ListTextLimits.h"
#include "transactions/txlist/IncomeTax.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace setup;

// Returns a value, so a failed open is reported with EXPECT: the ASSERT macros return without a
// value and compile only in void functions. After a failure the test goes on with an empty text.
QString readResource(const QString& name) {
    QFile file(QStringLiteral(":/bundle/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// A folder with the shipped mapping documents and the given documents.
class DocumentFolder {
public:
    // The mapping documents are copied so that a test has to write just the documents it is about;
    // a document it does not write is missing for the reader. The default controller is shared by
    // the whole program, so from here on other code using it reads this folder too.
    DocumentFolder() {
        for (const char* name :
             {"interviewFilesMapping.xml", "starterFilesMapping.xml", "busTypeFilesMapping.xml"})
            write(QString::fromLatin1(name), readResource(QString::fromLatin1(name)).toUtf8());
        NewCompanyXMLImportController::defaultController().setDocumentFolder(dir.path());
    }
    // Gives the shared controller an empty folder again, so that later tests read the shipped
    // documents. The body runs before the member dir is destroyed, so the controller is not left
    // with the path of a deleted folder.
    ~DocumentFolder() { NewCompanyXMLImportController::defaultController().setDocumentFolder({}); }
    // Opening with WriteOnly truncates, so writing a name again replaces the earlier document. The
    // rows of the rejected-document test depend on this.
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir dir;
};

class NewCompanyDocumentsTest : public ::testing::Test {
protected:
    // Declared before scoped, which holds its address: members are destroyed in reverse order, so
    // the presenter outlives its registration.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(NewCompanyDocumentsTest, TheShippedDocumentsAgreeWithEachOther) {
    NewCompanyXMLImportController& reader = NewCompanyXMLImportController::defaultController();
    const auto interview = reader.processInterviewXML();
    const auto starter = reader.processStarterXML();
    const auto business = reader.processBusTypesXML();
    // ASSERT, because the three results are dereferenced below; a null one has to end the test
    // here.
    ASSERT_TRUE(interview && starter && business);
    EXPECT_TRUE(alerts.shown.isEmpty());

    const NewCompanyAccountsListController text;
    // The two sources must list the same industries in the same order, since index walks the
    // text's list in step with the interview's. Equal counts are required first, so index stays in
    // range.
    ASSERT_EQ(text.numberOfIndustries(), int(interview->industries().size()));
    int index = 0;
    for (const auto& industry : interview->industries()) {
        SCOPED_TRACE(industry->industryName.toStdString());
        EXPECT_EQ(text.industryName(index++), industry->industryName);
        // Guards the front() call below, which is undefined on an empty container.
        ASSERT_FALSE(industry->chartOfAccounts.empty());
        const auto file = starter->fileWithIdentifier(industry->chartOfAccounts.front()->chartName);
        ASSERT_TRUE(file);
        // The base an industry's file names must itself be a starter file of the same document.
        EXPECT_TRUE(starter->fileWithIdentifier(file->usebase));
        EXPECT_GE(file->accounts.size(), 20u);
        // Holds the identifiers of top-level accounts alone. An item whose income reference points
        // at a sub-account would therefore fail the check below.
        QSet<QString> ids;
        for (const auto& account : file->accounts) {
            ids << account->identifier;
            EXPECT_TRUE(AccountTypeByName(account->type)) << account->accountName.toStdString();
            // Compares the two optional types, not the spellings, so "OtherCurrentAsset" under
            // "Other Current Asset" counts as equal.
            for (const auto& sub : account->subAccounts)
                EXPECT_EQ(AccountTypeByName(sub->type), AccountTypeByName(account->type))
                    << sub->accountName.toStdString();
        }
        bool group = false;
        for (const auto& item : file->items) {
            group = group || item->type == QLatin1String("Group");
            // An item may have no income account, as the reference is a pointer that can be null;
            // such items are passed over.
            if (item->incomeAccountRef) {
                EXPECT_TRUE(ids.contains(item->incomeAccountRef->refId)) << item->itemName.toStdString();
            }
        }
        EXPECT_TRUE(group);
    }
    const auto base = starter->fileWithIdentifier(QStringLiteral("Base"));
    ASSERT_TRUE(base);
    EXPECT_EQ(base->terms.size(), 5u);
    EXPECT_EQ(base->paymentMethods.size(), 5u);
    EXPECT_EQ(base->salesTaxCodes.size(), 2u);
    EXPECT_EQ(interview->defaultPreferenceSettingsList->defaultPreferenceSettings.size(), 4u);
    QStringList forms;
    for (const auto& b : business->starterBusinesses)
        forms << b->identifier;
    // The list is compared in document order, so moving a business type within the document fails
    // this as much as adding one.
    EXPECT_EQ(forms, QStringList({"3", "1000", "1255", "1613", "2000", "2500", "2800"}));
}

// The shipped texts fit their fields as they are: the interview would otherwise cut them short.
TEST_F(NewCompanyDocumentsTest, TheShippedTextsFitTheirFieldsUncut) {
    using namespace listlimits;
    NewCompanyXMLImportController& reader = NewCompanyXMLImportController::defaultController();
    const auto starter = reader.processStarterXML();
    const auto business = reader.processBusTypesXML();
    ASSERT_TRUE(starter && business);
    // Collects the overlong texts instead of stopping at the first, so that one run names them
    // all.
    QStringList over;
    // A text of exactly the limit fits. The size is in UTF-16 units, so a character outside the
    // basic plane counts as two.
    auto fits = [&over](const QString& text, int limit) {
        if (text.size() > limit)
            over << text;
    };
    // The generic parameter lets one check serve the accounts of the starter files and those of
    // the business types. It goes one level down, to the sub-accounts.
    auto account = [&fits](const auto& a) {
        fits(a.accountName, kAccountName);
        fits(a.accountNumber, kAccountNumber);
        fits(a.desc, kAccountDesc);
        for (const auto& sub : a.subAccounts) {
            fits(sub->accountName, kAccountName);
            fits(sub->accountNumber, kAccountNumber);
            fits(sub->desc, kAccountDesc);
        }
    };
    for (const auto& file : starter->starterFiles) {
        for (const auto& a : file->accounts)
            account(*a);
        for (const auto& item : file->items) {
            fits(item->itemName, kItemName);
            for (const auto& sub : item->subItems)
                fits(sub->itemName, kItemName);
        }
        for (const auto& type : file->customerTypes)
            fits(type->typeName, kTreeName);
    }
    for (const auto& b : business->starterBusinesses)
        for (const auto& a : b->accounts)
            account(*a);
    EXPECT_TRUE(over.isEmpty()) << over.join(u'\n').toStdString();
}

// Every tax line a starter account names is a line of its form that fits the account's type, and no
// starter account takes the name and type of a special account.
TEST_F(NewCompanyDocumentsTest, StarterAccountsNameTaxLinesOfTheirFormAndNoSpecialAccount) {
    QHash<QString, QSet<int>> fits; // "form:line" -> account types
    for (const QString& row : readResource(QStringLiteral("StarterTaxLines.tsv")).split(QLatin1Char('\n'))) {
        const QStringList cells = row.split(QLatin1Char('\t'));
        // The cell count is tested first, because cells[0], cells[1] and cells[3] are read after
        // it. Blank lines, lines starting with # and the heading row drop out here.
        if (cells.size() < 4 || row.startsWith(QLatin1Char('#')) || cells[0] == QLatin1String("form"))
            continue;
        for (const QString& type : cells[3].split(QLatin1Char(',')))
            fits[cells[0] + QLatin1Char(':') + cells[1]] << type.toInt();
    }
    const auto starter = NewCompanyXMLImportController::defaultController().processStarterXML();
    ASSERT_TRUE(starter);
    QHash<QString, std::shared_ptr<NCTaxLineMapping>> mappings;
    for (const auto& m : starter->taxLineMappings)
        mappings.insert(m->identifier, m);
    const QSet<QString> specialNames{"Opening Balance Equity", "Accounts Receivable",   "Accounts Payable",
                                     "Sales Tax Payable",      "Retained Earnings",     "Payroll Liabilities",
                                     "Payroll Expenses",       "Cost of Goods Sold",    "Inventory Asset",
                                     "Uncategorized Income",   "Uncategorized Expenses"};
    // The special names are compared before the early return for an empty tax line, so accounts
    // without a tax line are checked for them as well. The comparison is by exact name, whatever
    // the account's type.
    auto check = [&](const QString& name, const QString& typeName, const QString& taxLine) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(specialNames.contains(name));
        if (taxLine.isEmpty())
            return;
        const auto mapping = mappings.value(taxLine);
        // Inside a lambda ASSERT returns from the lambda alone: the test is marked as failed, but
        // the remaining accounts are still checked.
        ASSERT_TRUE(mapping) << taxLine.toStdString();
        // An unknown type name becomes -1, so the empty optional is not read.
        const int type = AccountTypeByName(typeName).value_or(-1);
        const std::pair<const char*, QString> columns[] = {{"1000", mapping->T1020},
                                                           {"1255", mapping->T1020S},
                                                           {"3", mapping->T1040},
                                                           {"1613", mapping->T1065},
                                                           {"2000", mapping->T990}};
        // toInt gives 0 for an empty or non-numeric text as well as for "0", so each of these
        // means that the form has no line for the account.
        for (const auto& [form, line] : columns)
            if (line.toInt() != 0) {
                EXPECT_TRUE(fits.value(QString::fromLatin1(form) + QLatin1Char(':') + line).contains(type))
                    << form << " line " << line.toStdString();
            }
    };
    for (const auto& file : starter->starterFiles)
        for (const auto& account : file->accounts) {
            check(account->accountName, account->type, account->taxLineNumber);
            for (const auto& sub : account->subAccounts)
                check(sub->accountName, sub->type, sub->taxLineNumber);
        }
}

// The shipped tax-line file: every line a starter account names is a line of its form in that file and
// fits the account's type.
TEST_F(NewCompanyDocumentsTest, StarterTaxLinesAreLinesOfTheShippedTaxForms) {
    const auto starter = NewCompanyXMLImportController::defaultController().processStarterXML();
    ASSERT_TRUE(starter);
    QHash<QString, std::shared_ptr<NCTaxLineMapping>> mappings;
    for (const auto& m : starter->taxLineMappings)
        mappings.insert(m->identifier, m);
    // One list shared by the program, set up for one form at a time. The order is SetUp for the
    // form, then the questions about its lines, and Close at the end.
    TaxIDList& list = *GetTaxIDPtr();
    int checked = 0;
    auto check = [&](const QString& name, const QString& typeName, const QString& taxLine) {
        const auto mapping = mappings.value(taxLine);
        // Covers accounts without a tax line. A named line without a mapping is skipped here too,
        // as the previous test already fails on it.
        if (!mapping)
            return;
        const int16_t type = AccountTypeByName(typeName).value_or(-1);
        // Forms 2000, 2500 and 2800 take their line from the same mapping field, so one T990
        // number has to exist on all three forms.
        const std::pair<int16_t, QString> columns[] = {
            {1000, mapping->T1020}, {1255, mapping->T1020S}, {3, mapping->T1040},  {1613, mapping->T1065},
            {2000, mapping->T990},  {2500, mapping->T990},   {2800, mapping->T990}};
        for (const auto& [form, line] : columns) {
            if (line.toInt() == 0)
                continue;
            ASSERT_TRUE(list.SetUp(form));
            const int16_t id = int16_t(line.toInt());
            EXPECT_TRUE(list.GetTaxIDNode(id, nullptr, nullptr))
                << name.toStdString() << ": form " << form << " has no line " << id;
            EXPECT_TRUE(list.Compatible(id, type)) << name.toStdString() << ": line " << id;
            ++checked;
        }
    };
    for (const auto& file : starter->starterFiles)
        for (const auto& account : file->accounts) {
            check(account->accountName, account->type, account->taxLineNumber);
            for (const auto& sub : account->subAccounts)
                check(sub->accountName, sub->type, sub->taxLineNumber);
        }
    // Without this the test would pass if no mapping were found, since every account would then be
    // skipped.
    EXPECT_GT(checked, 0);
    list.Close();
}

TEST_F(NewCompanyDocumentsTest, TypeNamesWithAndWithoutSpacesGiveOneType) {
    DocumentFolder folder;
    folder.write(QStringLiteral("StarterFiles.adr"), R"(<AppDef><StarterFile id="S">
        <Account id="1" name="Deposits" type="OtherCurrentAsset"/>
        <Account id="2" name="Advances" type="Other Current Asset"><SubAccount id="3" name="Staff" type="OtherCurrentAsset"/></Account>
        <Account id="4" name="Odd" type="Nothing Known"/>
        <PaymentMethod name="Voucher" hidden="1"/></StarterFile></AppDef>)");
    const auto starter = NewCompanyXMLImportController::defaultController().processStarterXML();
    ASSERT_TRUE(starter);
    const auto& accounts = starter->starterFiles.at(0)->accounts;
    // Three, not four: the nested "Staff" belongs to the second account's subAccounts.
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(AccountTypeByName(accounts[0]->type), std::optional<int16_t>(2));
    EXPECT_EQ(AccountTypeByName(accounts[1]->type), std::optional<int16_t>(2));
    // Sub-accounts keep the name as written; a name outside the table has no type.
    EXPECT_EQ(accounts[1]->subAccounts.at(0)->type, QStringLiteral("OtherCurrentAsset"));
    EXPECT_EQ(AccountTypeByName(accounts[2]->type), std::nullopt);
    // The document gives no base and no terms: the missing attribute reads as a null text, the
    // missing elements as an empty list.
    EXPECT_TRUE(starter->starterFiles[0]->usebase.isNull());
    EXPECT_TRUE(starter->starterFiles[0]->terms.empty());
    EXPECT_EQ(starter->starterFiles[0]->paymentMethods.at(0)->hidden, QStringLiteral("1"));
    EXPECT_TRUE(
        starter->starterFiles[0]->description().startsWith(QStringLiteral("StarterFile| identifier: S")));
}

TEST_F(NewCompanyDocumentsTest, ARejectedDocumentAlertsOnceAndAMissingOneIsQuiet) {
    DocumentFolder folder;
    // Each row expects no result; alert tells whether the user also hears of it. Bytes that are
    // not UTF-8 are turned down without an alert, unlike the two documents that decode but do not
    // parse or have the wrong root.
    struct Row {
        const char* what;
        QByteArray bytes;
        bool alert;
    } rows[] = {
        {"not well-formed", "<AppDef><Business form=\"3\"></AppDef>", true},
        {"another root element", "<Root/>", true},
        {"not UTF-8", "<AppDef>\xff\xfe</AppDef>", false},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so that the count below is that row's own and a second alert for
        // one document would show.
        alerts.shown.clear();
        folder.write(QStringLiteral("BusType.adr"), row.bytes);
        EXPECT_FALSE(NewCompanyXMLImportController::defaultController().processBusTypesXML()) << row.what;
        // ASSERT keeps front() from being called on an empty list.
        ASSERT_EQ(alerts.shown.size(), row.alert ? 1 : 0) << row.what;
        if (row.alert) {
            EXPECT_EQ(alerts.shown.front().message, QStringLiteral("Error in BusType.adr file."));
        }
    }
    alerts.shown.clear();
    EXPECT_FALSE(
        NewCompanyXMLImportController::defaultController().processInterviewXML()); // none in the folder
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(NewCompanyAccountsListController(folder.dir.filePath(QStringLiteral("none.txt")))
                  .numberOfIndustries(),
              0);
}

} // namespace
