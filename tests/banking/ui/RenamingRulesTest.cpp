// Renaming rules applied to downloaded rows on a company file: the older rule wins and the account is
// filled from the name's last use, rules made by themselves for payees that are names, an account given to
// every row of a rule, rules of a deleted name, and the default rules added once.

#include "DownloadsFixture.h"

namespace {

using namespace bankingtest;

// Puts names, rules and downloaded rows into a company file, loads a DLTModel over them, and
// checks what became of the rows. Results are read both from the model's rows and by SQL from the
// stored tables, which is what the next load will find. Rules and downloads go in before load(),
// since loading is when rows get their rules and accounts. Later edits go through the model with
// the fixture's shared connection.
class RenamingRulesTest : public DownloadsCompany {
protected:
    // The condition is pasted into the WHERE clause as it stands, so it must be a whole SQL
    // expression; the default 1 is true for any row and counts the table.
    int rules(const QString& condition = QStringLiteral("1")) const {
        return sql(QStringLiteral("SELECT count(*) FROM ZPAYEEALIAS WHERE ") + condition).toInt();
    }
    // Gives the position in the sorted order, which is what replaceObjectAtIndex and
    // setSelectedIndex take, or -1 when no row has the id. The tests look it up again for each
    // edit instead of keeping it, so an edit that reorders the rows does no harm.
    static int indexOf(DLTModel& model, const char* fitid) {
        for (int i = 0; i < model.arrayController().rowCount(); ++i)
            if (model.getTransactionFromSortedIndex(i)->fitid == QLatin1String(fitid))
                return i;
        return -1;
    }
};

TEST_F(RenamingRulesTest, TheOlderRuleWinsAndTheAccountComesFromTheNamesLastUse) {
    // The download carries no account, so this earlier entry to Groceries under the grocer's name
    // is where the row's account comes from.
    record(3, QDate(2023, 6, 1), checking, groceries, -900, grocer);
    // Both rules fit COFFEE SHOP 12. The first one made wins although the second is longer and has
    // the payee's own capitals, so neither length nor case decides, and lower-case coffee matches
    // COFFEE.
    rule("coffee", grocer);
    rule("COFFEE SHOP", bean);
    download("R1", -450, QDate(2024, 1, 5), "COFFEE SHOP 12");
    std::unique_ptr<DLTModel> model = load();
    DLTTransaction* row = rowOf(*model, "R1");
    EXPECT_EQ(row->payeeAliasName, QStringLiteral("Corner Grocer"));
    EXPECT_EQ(row->accountName, QStringLiteral("Groceries"));
    // Kept in the stored row: the next load shows the same.
    EXPECT_EQ(sql(QStringLiteral(
                  "SELECT r.ZINPUTNAME, a.ZNAME FROM ZOLBTRANSACTIONS o JOIN ZPAYEEALIAS r ON r.Z_PK = "
                  "o.ZPAYEEALIAS JOIN ZACCOUNTS a ON a.Z_PK = o.ZACCOUNT")),
              QStringLiteral("coffee|Groceries"));
    EXPECT_EQ(rowOf(*load(), "R1")->accountName, QStringLiteral("Groceries"));
}

TEST_F(RenamingRulesTest, APayeeThatIsANameGetsOneRuleOfItsOwn) {
    download("N1", -100, QDate(2024, 1, 5), "bean co");
    download("N2", -200, QDate(2024, 1, 6), "BEAN CO");
    // Making a model adds the default rules to a new company file. It is done here, before the
    // count, or load() would add them too and the total would rise by more than one.
    DLTModel defaults;
    const int before = rules();
    std::unique_ptr<DLTModel> model = load();
    EXPECT_EQ(model->numRenamingRulesCreated(), 1);
    EXPECT_EQ(rules(), before + 1);
    // Default rules have no result, so the filter leaves just the rule made here. sql() puts |
    // between columns: the text is N1's spelling, the match pattern is 2 and the never-rename flag
    // is 0.
    EXPECT_EQ(
        sql(QStringLiteral(
            "SELECT ZINPUTNAME, ZMATCHPATTERN, ZNEVERRENAME FROM ZPAYEEALIAS WHERE ZRESULT IS NOT NULL")),
        QStringLiteral("bean co|2|0"));
    EXPECT_EQ(rowOf(*model, "N1")->payeeAliasName, QStringLiteral("Bean Co"));
    EXPECT_EQ(rowOf(*model, "N2")->payeeAliasName, QStringLiteral("Bean Co"));
    EXPECT_EQ(load()->numRenamingRulesCreated(), 0);
}

TEST_F(RenamingRulesTest, AStarInAPayeeMatchesNamesWhenRulesAreMade) {
    // A downloaded * stands for any run of characters when a rule is made, and for itself when rules apply.
    download("W1", -300, QDate(2024, 1, 7), "BEA*");
    std::unique_ptr<DLTModel> model = load();
    EXPECT_EQ(model->numRenamingRulesCreated(), 1);
    EXPECT_EQ(sql(QStringLiteral(
                  "SELECT r.ZINPUTNAME, n.ZNAME FROM ZPAYEEALIAS r JOIN ZNAMES n ON n.Z_PK = r.ZRESULT")),
              QStringLiteral("BEA*|Bean Co"));
    // The rule keeps the star as text and still fits this row, because the payee holds the very
    // characters BEA*. A payee such as BEAN would not fit it.
    EXPECT_EQ(rowOf(*model, "W1")->payeeAliasName, QStringLiteral("Bean Co"));
}

TEST_F(RenamingRulesTest, AnAccountGoesToEveryRenamingRowOfTheRule) {
    rule("CAFE", bean);
    // No name, and the never-rename flag set. K3 and K4 share this rule just as K1 and K2 share
    // the other, so the flag is what makes the account behave differently below.
    rule("FEE", 0, true);
    download("K1", -100, QDate(2024, 1, 5), "CAFE 1");
    download("K2", -200, QDate(2024, 1, 6), "CAFE 2");
    download("K3", -300, QDate(2024, 1, 7), "FEE A");
    download("K4", -400, QDate(2024, 1, 8), "FEE B");
    std::unique_ptr<DLTModel> model = load();
    EXPECT_FALSE(model->replaceObjectAtIndex(indexOf(*model, "K1"), QStringLiteral("account"),
                                             QStringLiteral("No Such Account"), *connection));
    EXPECT_TRUE(rowOf(*model, "K1")->accountName.isEmpty()) << "an account not in the list changes nothing";
    model->replaceObjectAtIndex(indexOf(*model, "K1"), QStringLiteral("account"), QStringLiteral("Groceries"),
                                *connection);
    EXPECT_EQ(rowOf(*model, "K1")->accountName, QStringLiteral("Groceries"));
    EXPECT_EQ(rowOf(*model, "K2")->accountName, QStringLiteral("Groceries"));
    model->replaceObjectAtIndex(indexOf(*model, "K3"), QStringLiteral("account"), QStringLiteral("Groceries"),
                                *connection);
    EXPECT_EQ(rowOf(*model, "K3")->accountName, QStringLiteral("Groceries"));
    EXPECT_TRUE(rowOf(*model, "K4")->accountName.isEmpty()) << "never-rename rows keep their own";
    // Clearing the cell clears that row only.
    model->replaceObjectAtIndex(indexOf(*model, "K1"), QStringLiteral("account"), QString(), *connection);
    EXPECT_TRUE(rowOf(*model, "K1")->accountID.isNull());
    EXPECT_EQ(rowOf(*model, "K2")->accountName, QStringLiteral("Groceries"));
    // The inner join drops rows without an account, so K2 and K3 alone show that K1 was cleared in
    // the store as well and that K4 got nothing.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT o.ZFITID FROM ZOLBTRANSACTIONS o JOIN ZACCOUNTS a ON a.Z_PK = o.ZACCOUNT "
                           "ORDER BY o.ZFITID")),
        QStringLiteral("K2\nK3"));
}

TEST_F(RenamingRulesTest, ANamesRulesGoOneByOneAndDeadOnesAtOnce) {
    rule("BEANS", bean);
    rule("ROAST", bean);
    download("B1", -100, QDate(2024, 1, 5), "ROAST 9");
    std::unique_ptr<DLTModel> model = load();
    ASSERT_EQ(rowOf(*model, "B1")->payeeAliasName, QStringLiteral("Bean Co"));
    // Two rules give this name and one call takes away one of them, so 2 becomes 1.
    model->removeAliasesUsingName(nameObject(bean), *connection);
    EXPECT_EQ(rules(QStringLiteral("ZRESULT IS NOT NULL")), 1);
    // The name deleted: the rule left loses its result, and the dead rule goes with its rows' references.
    store::Context& c = *connection->managedObjectContext();
    c.deleteObject(nameObject(bean));
    store::Error error;
    ASSERT_TRUE(c.save(&error)) << error.description().toStdString();
    programtest::turn();
    // The default rules have no result either, but their never-rename flag is 1; filtering on 0
    // counts just the rule whose name is gone. Deleting the name does not delete the rule.
    ASSERT_EQ(rules(QStringLiteral("ZNEVERRENAME = 0")), 1);
    model->removeDeadAliases(*connection);
    EXPECT_EQ(rules(QStringLiteral("ZNEVERRENAME = 0")), 0);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZOLBTRANSACTIONS WHERE ZPAYEEALIAS IS NOT NULL")),
              QStringLiteral("0"));
}

TEST_F(RenamingRulesTest, TheDefaultRulesComeOnce) {
    DLTModel first;
    const int defaults = rules(QStringLiteral("ZNEVERRENAME = 1 AND ZRESULT IS NULL AND ZMATCHPATTERN = 2"));
    EXPECT_GE(defaults, 5);
    // This mark in the company file, not a look at the rules there, keeps later models from adding
    // them: with the table emptied below, the third model still adds none.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT ZVALUE FROM ZCOMPANYSETTINGS WHERE ZKEY = 'cDidAddDefaultRenamingRules'")),
        QStringLiteral("1"));
    DLTModel second;
    EXPECT_EQ(rules(), defaults);
    // Deleted, they do not come back.
    store::Context& c = *connection->managedObjectContext();
    for (const store::ObjectPtr& r : c.fetch(store::FetchRequest(cPayeeAliasTableID)))
        c.deleteObject(r);
    ASSERT_TRUE(c.save());
    DLTModel third;
    EXPECT_EQ(rules(), 0);
}

TEST_F(RenamingRulesTest, TypingANameMakesTheRowsRuleOrRetargetsIt) {
    download("T1", -100, QDate(2024, 1, 5), "GROCER 5");
    std::unique_ptr<DLTModel> model = load();
    ASSERT_TRUE(rowOf(*model, "T1")->payeeAliasID.isNull());
    EXPECT_FALSE(model->replaceObjectAtIndex(indexOf(*model, "T1"), QStringLiteral("name"),
                                             QStringLiteral("Nobody"), *connection));
    EXPECT_TRUE(model->replaceObjectAtIndex(indexOf(*model, "T1"), QStringLiteral("name"),
                                            QStringLiteral("Bean Co"), *connection))
        << "a rule was made for the row";
    EXPECT_EQ(rowOf(*model, "T1")->payeeAliasName, QStringLiteral("Bean Co"));
    EXPECT_EQ(sql(QStringLiteral(
                  "SELECT r.ZINPUTNAME, r.ZMATCHPATTERN, n.ZNAME FROM ZPAYEEALIAS r JOIN ZNAMES n ON "
                  "n.Z_PK = r.ZRESULT")),
              QStringLiteral("GROCER 5|2|Bean Co"));
    // The return value says whether a rule was made, not whether the edit was taken: here it is
    // false although the rule changes. The query has no filter and gives one line, so the rule for
    // GROCER 5 was retargeted and no second one added.
    EXPECT_FALSE(model->replaceObjectAtIndex(indexOf(*model, "T1"), QStringLiteral("name"),
                                             QStringLiteral("Corner Grocer"), *connection))
        << "the row's rule takes the other name";
    EXPECT_EQ(sql(QStringLiteral("SELECT n.ZNAME FROM ZPAYEEALIAS r JOIN ZNAMES n ON n.Z_PK = r.ZRESULT")),
              QStringLiteral("Corner Grocer"));
    // The calls below work on the current selection, so the row has to be selected first.
    model->setSelectedIndex(indexOf(*model, "T1"));
    EXPECT_TRUE(model->selectedTransactionHasAlias());
    EXPECT_FALSE(model->selectedTransactionNeverRenames(*connection));
    model->setSelectedNeverRenames(*connection);
    EXPECT_TRUE(model->selectedTransactionNeverRenames(*connection));
}

TEST_F(RenamingRulesTest, RuleAndNameChangesReachTheRows) {
    const store::ObjectPtr cafe = rule("CAFE", bean);
    download("C1", -100, QDate(2024, 1, 5), "CAFE 1");
    download("C2", -200, QDate(2024, 1, 6), "CAFE 2");
    std::unique_ptr<DLTModel> model = load();
    ASSERT_EQ(rowOf(*model, "C1")->payeeAliasName, QStringLiteral("Bean Co"));
    // The name is matched without regard to case, and just the shown name goes; the link to the
    // rule is a separate field.
    model->removeNameFromTransactions(QStringLiteral("BEAN CO"), *connection);
    EXPECT_TRUE(rowOf(*model, "C1")->payeeAliasName.isEmpty());
    EXPECT_EQ(rowOf(*model, "C1")->payeeAliasID, cafe->objectId()) << "the rule stays";
    // The rule changed so that it no longer matches: the rows lose it.
    cafe->setValue(u"inputName", QStringLiteral("TEA"));
    ASSERT_TRUE(connection->managedObjectContext()->save());
    // The rule must be saved with its new text before this call. TEA does not occur in CAFE 1 or
    // CAFE 2, so both rows let go of it, in the store too.
    model->updateTransactionsUsingAlias(cafe->objectId(), *connection);
    EXPECT_TRUE(rowOf(*model, "C1")->payeeAliasID.isNull());
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZOLBTRANSACTIONS WHERE ZPAYEEALIAS IS NOT NULL")),
              QStringLiteral("0"));
    model->assignPayeeAliases(*connection, false);
    EXPECT_TRUE(rowOf(*model, "C2")->payeeAliasID.isNull());
    model->loadAliasesList(*connection);
    EXPECT_FALSE(model->payeeAliasesList().empty());
}

TEST_F(RenamingRulesTest, ANameLastUsedOnTheDownloadedAccountsOwnLineGivesNoAccount) {
    // The name's last line in the checking account is the receiving side of a transfer: the account it
    // would give is the checking account itself, which is no account for the checking account's own row.
    std::unique_ptr<TEditType> edit = NewTEditType();
    ASSERT_TRUE(edit->newT->SetTotTargets(1));
    edit->view = 26;
    TransType& t = *edit->newT;
    t.date = DateFromQDate(QDate(2023, 6, 1));
    t.targs[0].accnt = savings;
    t.targs[0].amount = money(-900);
    t.targs[1].accnt = checking;
    t.targs[1].amount = money(900);
    t.targs[1].name = grocer;
    t.numAccntTargs = 1;
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_GT(RecordTrans(*c, *edit, false), 0);
    programtest::turn();
    rule("GROCER", grocer);
    download("A1", 900, QDate(2024, 1, 5), "GROCER");
    std::unique_ptr<DLTModel> model = load();
    EXPECT_EQ(rowOf(*model, "A1")->payeeAliasName, QStringLiteral("Corner Grocer"));
    EXPECT_TRUE(rowOf(*model, "A1")->accountID.isNull());
}

} // namespace
