// Reading OFX text into the document model: the passes (placeholders, dates and amounts, validation), the
// investment part, encodings, and what a bad text leaves behind (no document, a log line).

#include "OfxTestDocuments.h"

#include "banking/FIProfile.h"
#include "banking/OFXInvestment.h"
#include "banking/OFXRootController.h"
#include "core/base/DebugLog.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ofxtest;

namespace {

// Points the debug log at a temporary folder, because the log is where the reason for a refusal
// can be read. The helpers build on that: read() gives a controller for a text, and refusal()
// compares the log before and after such a read.
class OfxReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        DebugSetLogsFolder(m_dir.filePath(QStringLiteral("Logs")));
    }
    // The folder is reset while m_dir still exists; the directory is removed afterwards, when the
    // fixture is destroyed.
    void TearDown() override { DebugSetLogsFolder(QString()); }

    // A new controller is made for the call, so no document or status from an earlier text can
    // affect the result.
    OFXRootController read(const QString& text, bool directConnect = false) {
        OFXRootController controller;
        controller.openOFXData(text.toUtf8(), directConnect);
        return controller;
    }
    QString log() const {
        // No log file yet reads as an empty string, which gives refusal() a starting size of 0.
        QFile file(DebugLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // A fatal assertion returns without a value and cannot be used in a function that returns
        // a path, so a failed open is recorded and the function goes on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed when it goes out of scope, so the bytes are on disk before the caller
        // opens the path.
        return path;
    }
    // The reason a text is refused for, from the log; empty when it was read.
    QString refusal(const QString& text, bool directConnect = false) {
        // The log grows through the test and holds earlier refusals too. Remembering its size lets
        // the search below see just the text this read adds.
        const qsizetype before = log().size();
        if (read(text, directConnect).isOfxRootValid())
            return QString();
        const QString added = log().mid(before);
        const qsizetype at = added.indexOf(QLatin1String("OFX parsing failed "));
        // 19 is the length of the phrase searched for, its final space included. A log line with
        // "OFX parsing failed Bad date" therefore gives "Bad date"; the rest of the log after the
        // line end is dropped.
        if (at >= 0)
            return added.mid(at + 19).section(QLatin1Char('\n'), 0, 0);
        // A parser error has no fixed wording, so it is reduced to "not XML". Other text is
        // returned whole, and a failed comparison then prints what was logged.
        return added.contains(QLatin1String("Error parsing XML")) ? QStringLiteral("not XML") : added;
    }

    QTemporaryDir m_dir;
};

// Runs one list of expected values over both generations of the format. A difference between the
// SGML conversion and the XML path shows up as a failure that names the file.
TEST_F(OfxReaderTest, ABankAndCardFileReadsAlikeFromSgmlAndXml) {
    for (const char* name : {"bank-card-sgml.ofx", "bank-card-xml.ofx"}) {
        OFXRootController controller;
        controller.openOFXFile(writeFile(QString::fromLatin1(name), fixture(QString::fromLatin1(name))),
                               false);
        // The log is added to the message because the controller does not say here why a text was
        // refused. The test stops at this point, as the indexed access below needs a document.
        ASSERT_TRUE(controller.isOfxRootValid()) << name << log().toStdString();
        EXPECT_EQ(controller.bid(), QStringLiteral("1234")) << name;
        EXPECT_EQ(controller.org(), QStringLiteral("Harbor & Pine Credit Union")) << name;
        EXPECT_EQ(controller.fid(), 10421) << name;
        ASSERT_EQ(controller.statementCount(), 2) << name;
        EXPECT_EQ(controller.acctType(0), QStringLiteral("CHECKING")) << name;
        EXPECT_EQ(controller.acctType(1), QStringLiteral("CREDITCARD")) << name;
        EXPECT_EQ(controller.accountID(1), QStringLiteral("4000123412341234")) << name;
        EXPECT_EQ(controller.ledgerDate(0), QDate(2024, 1, 31)) << name;
        EXPECT_EQ(controller.ledgerBalance(1), QStringLiteral("-310.44")) << name;
        // The total runs over both statements, the bank account and the card.
        EXPECT_EQ(controller.totalNumberOfTransactions(), 8) << name;
        EXPECT_EQ(controller.statementEndDateString(), QStringLiteral("20240131")) << name;
        const OFXTransaction& first = *controller.statements()[0]->transactions[0];
        EXPECT_EQ(first.name_, QStringLiteral("Corner Grocer & Deli")) << name;
        EXPECT_EQ(first.datePosted, QDate(2024, 1, 3)) << name;
        EXPECT_EQ(first.dateUser, QDate(2024, 1, 3)) << name;
        // The decimal text is a whole number with an exponent: -45.10 is -4510E-2. The digits of
        // the text are kept, so the final zero is not lost.
        EXPECT_EQ(first.amount->GetStringValue(), QStringLiteral("-4510E-2")) << name;
        EXPECT_EQ(controller.statements()[0]->transactions[1]->checkNum, QStringLiteral("1042")) << name;
    }
}

// Sends a posted date and an amount through a whole document. A row without a decimal text expects
// a refusal for the given reason; the others expect a document holding exactly that date and
// amount.
TEST_F(OfxReaderTest, DatesAndAmounts) {
    struct Row {
        const char* what;
        const char* posted;
        const char* amount;
        // The calendar day as written, with no shift for the zone. 23:00 at -8 on 15 January is
        // already 07:00 UTC on the 16th, yet the 15th is expected.
        QDate date;
        const char* decimal; // the amount's decimal text; null for a refused document
        const char* reason;
    } rows[] = {
        {"noon with seconds and a zone", "20100115120000.000[-5:EST]", "1.00", QDate(2010, 1, 15), "+100E-2",
         ""},
        {"late in the day west of UTC stays on its day", "20100115230000[-8:PST]", "1", QDate(2010, 1, 15),
         "+1E+0", ""},
        {"31 February", "20100231", "1.00", QDate(), nullptr, "Bad date"},
        {"letters in the day", "2010AB15", "1.00", QDate(), nullptr, "Bad date"},
        {"a comma is the decimal point", "20100115", "-12,50", QDate(2010, 1, 15), "-1250E-2", ""},
        {"a plus sign goes", "20100115", "+12.50", QDate(2010, 1, 15), "+1250E-2", ""},
        {"grouping with a comma is refused", "20100115", "1,234.56", QDate(), nullptr,
         "Missing transaction data"},
        {"not a number", "20100115", "NaN", QDate(), nullptr, "Missing transaction data"},
        {"an empty amount", "20100115", "", QDate(), nullptr, "Missing transaction data"},
    };
    for (const Row& row : rows) {
        const QString text = withLine(line(QStringLiteral("F1"), QString::fromLatin1(row.amount),
                                           QStringLiteral("P"), QString::fromLatin1(row.posted)));
        const OFXRootController controller = read(text);
        if (!row.decimal) {
            // The text is read a second time here, because refusal() needs to watch the log while
            // the reading happens.
            EXPECT_EQ(refusal(text), QString::fromLatin1(row.reason)) << row.what;
            continue;
        }
        ASSERT_TRUE(controller.isOfxRootValid()) << row.what;
        const OFXTransaction& t = *controller.statements()[0]->transactions[0];
        EXPECT_EQ(t.datePosted, row.date) << row.what;
        // "-12,50" gives -1250E-2, with two decimals after the comma, while "1" gives +1E+0.
        // "1,234.56" does not get this far: with the comma taken as the decimal point it is no
        // number.
        EXPECT_EQ(t.amount->GetStringValue(), QString::fromLatin1(row.decimal)) << row.what;
    }
    // Lengths count a placeholder as the character it stands for.
    EXPECT_EQ(OFXText::length(QStringLiteral("A zXzAmPzXz B")), 5);
    // Six digits are no date and no refusal.
    EXPECT_TRUE(OFXRoot::ofxDateTypeToCalendarDate(QStringLiteral("201001")).isNull());
    // Called directly, the date function throws. In the table above the same date ends as a
    // refused document with "Bad date" in the log, so the reader catches the exception.
    EXPECT_THROW(OFXRoot::ofxDateTypeToCalendarDate(QStringLiteral("20100231")), InvalidOFX);
}

// Checks the limits on lengths and the required elements. A name passes at 36 characters and fails
// at 37. The row with &amp; has 34 letters, one placeholder and one more letter, which counts as
// 36 although the placeholder itself is nine characters long.
TEST_F(OfxReaderTest, ValidationOfStatementsAndLines) {
    const QString name36(36, QLatin1Char('N'));
    struct Row {
        const char* what;
        QString text;
        const char* reason; // empty: read
    } rows[] = {
        {"a name of 36 characters", withLine(line(QStringLiteral("F"), QStringLiteral("1"), name36)), ""},
        {"a name of 37 characters",
         withLine(line(QStringLiteral("F"), QStringLiteral("1"), name36 + QLatin1Char('N'))),
         "Transaction data element size error"},
        {"a placeholder counts as one character",
         withLine(line(QStringLiteral("F"), QStringLiteral("1"),
                       QString(34, QLatin1Char('N')) + QStringLiteral("&amp;N"))),
         ""},
        {"a check number of 13",
         withLine(line(QStringLiteral("F"), QStringLiteral("1"), QStringLiteral("P"),
                       QStringLiteral("20240105"), QStringLiteral("<CHECKNUM>1234567890123"))),
         "Transaction data element size error"},
        {"no FITID", withLine(QStringLiteral("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>1</STMTTRN>")),
         "Missing transaction data"},
        {"a bad account type",
         document(signOn() + bankMessages(bankStatement(line(QStringLiteral("F")),
                                                        QStringLiteral("<ACCTID>1<ACCTTYPE>BROKERAGE")))),
         "Invalid Account Type"},
        {"an account number of 23",
         document(signOn() +
                  bankMessages(bankStatement(line(QStringLiteral("F")),
                                             QStringLiteral("<ACCTID>") + QString(23, QLatin1Char('1'))))),
         "Statement data element size error"},
        {"no account number",
         document(signOn() + bankMessages(bankStatement(line(QStringLiteral("F")), QString()))),
         "Missing account ID, ledger date string, or ledger balance"},
        {"an institution name of 33", document(signOn(QStringLiteral("1"), QString(33, QLatin1Char('O')))),
         "Org data element size error"},
        {"a bid without leading digits still counts", document(signOn(QStringLiteral("X9"))), ""},
    };
    // An empty reason in a row means that the text was read, since refusal() answers an empty
    // string for a valid document.
    for (const Row& row : rows)
        EXPECT_EQ(refusal(row.text), QString::fromLatin1(row.reason)) << row.what;
}

// Follows one controller through three replies. What matters is the difference between a document
// that carries an error status and a text that gives no document at all.
TEST_F(OfxReaderTest, TheSignOnAndStatementStatuses) {
    // An error status of a statement leaves its fields unchecked and reaches the document.
    const QString warning = QString::fromLatin1(fixture(QStringLiteral("warning-2000.ofx")));
    OFXRootController controller = read(warning);
    ASSERT_TRUE(controller.isOfxRootValid()) << log().toStdString();
    EXPECT_EQ(controller.statusResult(), 2000);
    // The code stays in the document as text, while the controller answers it as a number.
    EXPECT_EQ(controller.root()->statusCode, QStringLiteral("2000"));

    // A refused sign-on is still a document through Direct Connect.
    controller = read(QString::fromLatin1(fixture(QStringLiteral("status-15500.ofx"))), true);
    ASSERT_TRUE(controller.isOfxRootValid());
    EXPECT_EQ(controller.statusResult(), 15500);
    EXPECT_EQ(controller.statusMessage(), QStringLiteral("Signon invalid"));
    EXPECT_EQ(controller.statusSeverity(), QStringLiteral("ERROR"));

    // The same reply as a statement file holds nothing to read; the failed document's status stays.
    controller = read(QString::fromLatin1(fixture(QStringLiteral("status-15500.ofx"))), false);
    // The bytes are the same as in the read before; the Direct Connect argument alone turns a
    // valid document into a refusal.
    EXPECT_FALSE(controller.isOfxRootValid());
    // The status can still be asked for without a valid document. A non-zero status therefore does
    // not tell whether there is a root to read; isOfxRootValid() does.
    EXPECT_EQ(controller.statusResult(), 15500);
    EXPECT_EQ(controller.statusSeverity(), QStringLiteral("ERROR"));
}

// Covers the sign-on rules first, then investment statements and the security list. Documents
// built with a null bid show which of these parts are read without one.
TEST_F(OfxReaderTest, BidDataAndInvestmentStatements) {
    // A statement file of any bank (no institution tag of ours) keeps its sign-on's ORG and FID for the
    // window to find the institution by.
    const QString noBid = withLine(line(QStringLiteral("F")), QString());
    const OFXRootController plain = read(noBid);
    ASSERT_TRUE(plain.isOfxRootValid()) << log().toStdString();
    // The bid is null here, not just empty, so it can be told from a bid that was sent blank.
    EXPECT_TRUE(plain.bid().isNull());
    EXPECT_EQ(plain.org(), QStringLiteral("Harbor"));
    EXPECT_EQ(plain.fid(), 10421);
    // Direct Connect accepts the missing bid as well; the empty answer means the text was read.
    EXPECT_EQ(refusal(noBid, true), QString());
    EXPECT_EQ(refusal(document(bankMessages(bankStatement(line(QStringLiteral("F")))))),
              QStringLiteral("Missing sign-on data"));
    // The statement in this document is sound, but a sign-on status of 15500 refuses the whole
    // text when it does not come through Direct Connect.
    EXPECT_EQ(refusal(document(signOn(QString(), QStringLiteral("Harbor"), QStringLiteral("15500")) +
                               bankMessages(bankStatement(line(QStringLiteral("F")))))),
              QStringLiteral("Sign-on refused"));
    QString longFid = signOn(QString());
    // The replacement works on the exact FID text that signOn() writes. If that text changed,
    // nothing would be replaced, the document would be read, and the check below would fail.
    longFid.replace(QStringLiteral("<FID>10421"), QStringLiteral("<FID>") + QString(33, QLatin1Char('7')));
    EXPECT_EQ(refusal(document(longFid + bankMessages(bankStatement(line(QStringLiteral("F")))))),
              QStringLiteral("Org data element size error"));
    EXPECT_EQ(read(withLine(line(QStringLiteral("F")))).bid(), QStringLiteral("1234"));

    // Builds a document around one investment statement. The broker and account numbers fill %1
    // and %2, and extra goes in behind the investment messages, where the security list belongs.
    // The three-argument form of arg() replaces them in one pass, so a percent sign inside a value
    // is not expanded again.
    auto investment = [](const QString& broker, const QString& account, const QString& extra = QString()) {
        return document(
            signOn(QString()) +
            QStringLiteral("<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>3<STATUS><CODE>0<SEVERITY>INFO"
                           "</STATUS><INVSTMTRS><DTASOF>20240131<CURDEF>USD<INVACCTFROM><BROKERID>%1"
                           "<ACCTID>%2</INVACCTFROM><INVBAL><AVAILCASH>5<MARGINBALANCE>0<SHORTBALANCE>0"
                           "<BALLIST><BAL><NAME>Cash &amp; more<DESC>D<BALTYPE>DOLLAR<VALUE>5"
                           "<DTASOF>20240130</BAL></BALLIST></INVBAL></INVSTMTRS></INVSTMTTRNRS>"
                           "</INVSTMTMSGSRSV1>%3")
                .arg(broker, account, extra));
    };
    // Investment content is read without a bid; only a statement marks a document as investments.
    const OFXRootController inv =
        read(investment(QStringLiteral("broker.example"), QString(22, QLatin1Char('7'))));
    ASSERT_TRUE(inv.isOfxRootValid()) << log().toStdString();
    EXPECT_TRUE(inv.root()->investmentOFX);
    // The size is asserted before the element is used, because an index into an empty vector would
    // be undefined behaviour.
    ASSERT_EQ(inv.root()->invStatements.size(), 1u);
    const OFXInvStatement& statement = *inv.root()->invStatements[0];
    EXPECT_EQ(statement.dateAsOf, QDate(2024, 1, 31));
    ASSERT_EQ(statement.balList.size(), 1u);
    EXPECT_EQ(statement.balList[0]->balanceName, QStringLiteral("Cash & more"));
    // The balance has its own date, 30 January, inside a statement dated the 31st. The two must
    // not overwrite each other although the tag has the same name.
    EXPECT_EQ(statement.balList[0]->dateAsOf, QDate(2024, 1, 30));
    // An investment statement answers an empty account type, so code that groups by type has to
    // allow for that.
    EXPECT_EQ(statement.acctType(), QString());
    // A broker number of 23 characters is too long, whereas the account number of 22 in the
    // statement above was read.
    EXPECT_EQ(refusal(investment(QString(23, QLatin1Char('B')), QStringLiteral("1"))),
              QStringLiteral("Statement data element size error"));
    // A security list: the known kinds, in document order; a bad maturity date refuses the document.
    const QString securities = QStringLiteral(
        "<SECLISTMSGSRSV1><SECLIST><STOCKINFO><SECINFO><SECID><UNIQUEID>123<UNIQUEIDTYPE>CUSIP</SECID>"
        "<SECNAME>Acme &amp; Sons</SECINFO></STOCKINFO><FOREIGNINFO><X>1</FOREIGNINFO><DEBTINFO><SECINFO>"
        "<SECID><UNIQUEID>456<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>Bond</SECINFO><PARVALUE>1000<DEBTTYPE>COUPON"
        "<DTCALL>20120101<DTMAT>%1</DEBTINFO></SECLIST></SECLISTMSGSRSV1>");
    const OFXRootController withSecurities = read(
        investment(QStringLiteral("b"), QStringLiteral("1"), securities.arg(QStringLiteral("20300101"))));
    ASSERT_TRUE(withSecurities.isOfxRootValid()) << log().toStdString();
    // The list has three entries and gives two securities: FOREIGNINFO is passed over without
    // refusing the document or leaving a gap, so the debt entry is at index 1.
    ASSERT_EQ(withSecurities.root()->securities.size(), 2u);
    EXPECT_EQ(withSecurities.root()->securities[0]->secName, QStringLiteral("Acme & Sons"));
    EXPECT_EQ(withSecurities.root()->securities[1]->className(), QStringLiteral("OFXDebtSecurity"));
    // The list holds pointers to the base class. The cast gives null for any other kind of
    // security, which is why the result is asserted before its dates are read.
    const auto debt = std::dynamic_pointer_cast<OFXDebtSecurity>(withSecurities.root()->securities[1]);
    ASSERT_TRUE(debt);
    EXPECT_EQ(debt->callDate, QDate(2012, 1, 1));
    EXPECT_EQ(debt->debtMaturityDate, QDate(2030, 1, 1));
    // Month 13 makes the maturity date bad. One such date refuses everything, including the sound
    // investment statement in the same text.
    EXPECT_EQ(refusal(investment(QStringLiteral("b"), QStringLiteral("1"),
                                 securities.arg(QStringLiteral("20301301")))),
              QStringLiteral("Bad date"));
}

// The text has the card messages first on purpose. After reading, the two bank statements stand at
// 0 and 1 and the card at 2, so an index follows this order and not that of the file.
TEST_F(OfxReaderTest, StatementsAreBankFirstAndCardsHaveTheirType) {
    const QString text =
        document(signOn() + cardMessages(cardStatement(line(QStringLiteral("C1")))) +
                 bankMessages(bankStatement(line(QStringLiteral("B1"))) +
                              bankStatement(line(QStringLiteral("B2")) + line(QStringLiteral("B3")),
                                            QStringLiteral("<ACCTID>222<ACCTTYPE>SAVINGS"))));
    const OFXRootController controller = read(text);
    ASSERT_TRUE(controller.isOfxRootValid()) << log().toStdString();
    ASSERT_EQ(controller.statementCount(), 3);
    // The card is found in the common list at index 2, and the separate count of card statements
    // is 0 once the document has been read.
    EXPECT_EQ(controller.root()->ccStatementCount(), 0);
    EXPECT_EQ(controller.accountID(0), QStringLiteral("111"));
    EXPECT_EQ(controller.acctType(1), QStringLiteral("SAVINGS"));
    EXPECT_EQ(controller.acctType(2), QStringLiteral("CREDITCARD"));
    // The type is stored in the statement's own field, not just worked out by acctType().
    EXPECT_EQ(controller.root()->statements[2]->acctTypeField, QStringLiteral("CREDITCARD"));
    EXPECT_EQ(controller.numberOfTransactionsInStatementIndex(1), 2);
    // An index past the end gives 0, and the account number below gives an empty string for index
    // 3, the first one outside three statements. Callers of these functions need no range check of
    // their own.
    EXPECT_EQ(controller.numberOfTransactionsInStatementIndex(7), 0);
    EXPECT_EQ(controller.accountID(3), QString());
}

TEST_F(OfxReaderTest, EntitiesAndAmpersands) {
    // Sends a payee name through the full reading and returns what the model holds. The marker
    // text keeps a refused document apart from a name that came back empty.
    auto named = [&](const QString& name) -> QString {
        const OFXRootController c = read(withLine(line(QStringLiteral("F"), QStringLiteral("1"), name)));
        return c.isOfxRootValid() ? c.statements()[0]->transactions[0]->name_
                                  : QStringLiteral("<no document>");
    };
    EXPECT_EQ(named(QStringLiteral("A&B")), QStringLiteral("A&B"));
    // Quotes are dropped from the name, not restored, in line with the placeholder test of the
    // conversion.
    EXPECT_EQ(named(QStringLiteral("A &quot;B&quot;")), QStringLiteral("A B"));
    // The brackets are part of the value here. They can come back only after the XML has been
    // parsed; restored earlier, <B> would be taken for a tag.
    EXPECT_EQ(named(QStringLiteral("A &lt;B&gt; &apos;C&apos;")), QStringLiteral("A <B> 'C'"));
    EXPECT_EQ(named(QString::fromUtf8("Caf\u00e9 M\u00fcller")), QStringLiteral("Cafe Muller"));
    // A name that already contains the placeholder text reads as an ampersand, because restoring
    // works on the text alone and cannot know where the placeholder came from.
    EXPECT_EQ(named(QStringLiteral("zXzAmPzXz")), QStringLiteral("&"));
    // A bare ampersand is replaced in NAME but not in ADDR1, so it reaches the XML parser, which
    // refuses it.
    EXPECT_EQ(refusal(withLine(line(QStringLiteral("F")) + QStringLiteral("<ADDR1>A&B"))),
              QStringLiteral("not XML"));
    // &nbsp; is not among the entities XML defines by itself. In MEMO it is dealt with before
    // parsing and the document is read; in ADDR1, in the next check, it makes the text invalid.
    EXPECT_EQ(refusal(withLine(line(QStringLiteral("F"), QStringLiteral("1"), QStringLiteral("x"),
                                    QStringLiteral("20240105"), QStringLiteral("<MEMO>&nbsp;")))),
              QString());
    EXPECT_EQ(refusal(withLine(line(QStringLiteral("F")) + QStringLiteral("<ADDR1>A&nbsp;B"))),
              QStringLiteral("not XML"));
}

// Every row must fail in two ways that can be seen: no valid document, and a longer log. The row
// with a comment shows that the reader is stricter than XML, since the comment is put into a
// document that is otherwise good. Empty input has to leave a log line too.
TEST_F(OfxReaderTest, BadTextGivesNoDocumentAndALogLine) {
    const QString good = withLine(line(QStringLiteral("F")));
    struct Row {
        const char* what;
        QByteArray bytes;
    } rows[] = {
        {"an HTML page", fixture(QStringLiteral("html.ofx"))},
        {"random bytes", fixture(QStringLiteral("garbage.bin"))},
        {"cut short", good.left(good.size() / 2).toUtf8()},
        {"an unclosed aggregate in XML", QByteArray("<?OFX OFXHEADER=\"200\"?><OFX><SIGNONMSGSRSV1></OFX>")},
        {"a comment", good.toUtf8().replace("<OFX>", "<OFX><!-- a note -->")},
        {"empty", QByteArray()},
        {"a bad date", withLine(line(QStringLiteral("F"), QStringLiteral("1"), QStringLiteral("P"),
                                     QStringLiteral("2024x105")))
                           .toUtf8()},
    };
    for (const Row& row : rows) {
        // The size is taken anew for each row, so a line logged for an earlier row cannot stand in
        // for a missing one.
        const qsizetype before = log().size();
        OFXRootController controller;
        controller.openOFXData(row.bytes, false);
        EXPECT_FALSE(controller.isOfxRootValid()) << row.what;
        EXPECT_GT(log().size(), before) << row.what;
    }
    // A file past 32 MiB is refused unread.
    const QString big = m_dir.filePath(QStringLiteral("big.ofx"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(good.toUtf8());
    // Growing the file sets its size to one byte past the limit without building that much data in
    // memory. The start of the file is a good document, so its content gives no other early reason
    // for a refusal.
    ASSERT_TRUE(file.resize(OFXRootController::kMaximumFileSize + 1));
    // Closing first makes sure the controller sees the final size when it opens the path.
    file.close();
    OFXRootController controller;
    controller.openOFXFile(big, false);
    EXPECT_FALSE(controller.isOfxRootValid());
    // The message proves that the size was the reason; the bytes added behind the document could
    // otherwise have failed the parsing and hidden a missing size check.
    EXPECT_TRUE(log().contains(QLatin1String("is larger than")));
}

// The first half reads the same document from different encodings; the second half reuses one
// controller to show what a new read does to the previous document.
TEST_F(OfxReaderTest, EncodingsAndRereading) {
    const QString text =
        withLine(line(QStringLiteral("F"), QStringLiteral("1"), QString::fromUtf8("Cr\u00e8me Caf\u00e9")));
    // The byte order mark is written because it is what tells a reader that the bytes are UTF-16
    // and in which order.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QByteArray latin1 = text.toLatin1();
    // The explicit QByteArray gives both pairs the same type, which a braced list in a loop needs,
    // and it turns the encoder's deferred result into real bytes.
    for (const auto& [what, bytes] : {std::pair{"UTF-16 with a mark", QByteArray(utf16.encode(text))},
                                      std::pair{"Windows Latin-1", latin1}}) {
        OFXRootController controller;
        controller.openOFXFile(writeFile(QStringLiteral("enc.ofx"), bytes), false);
        ASSERT_TRUE(controller.isOfxRootValid()) << what;
        const QString name = controller.statements()[0]->transactions[0]->name_;
        EXPECT_TRUE(name.startsWith(QLatin1String("Cr"))) << what;
        // "Crème Café" has 10 characters. Decoded wrongly, an accented letter could become two
        // characters or disappear, and the size would differ. The start alone would not show that.
        EXPECT_EQ(name.size(), 10) << what << name.toStdString();
    }
    // The three-byte UTF-8 mark is taken off; left in, it would be an invisible character in front
    // of the text.
    EXPECT_EQ(OFXRootController::decodeText(QByteArray("\xEF\xBB\xBFOK")), QStringLiteral("OK"));

    OFXRootController controller;
    controller.openOFXData(withLine(line(QStringLiteral("FIRST"))).toUtf8(), false);
    // The second read replaces the document and does not add to it, so the first transaction below
    // is the new one.
    controller.openOFXData(withLine(line(QStringLiteral("SECOND"))).toUtf8(), false);
    ASSERT_TRUE(controller.isOfxRootValid());
    EXPECT_EQ(controller.statements()[0]->transactions[0]->fitid, QStringLiteral("SECOND"));
    // A failed read also discards what was there. Without that, the statements of the last good
    // file would still be answered for a bad one.
    controller.openOFXData("garbage", false);
    EXPECT_FALSE(controller.isOfxRootValid());
    EXPECT_EQ(controller.statementCount(), 0);
}

// Reads the replies that carry no statements: the institution's profile, the account list,
// branding, and a sign-on with a password change and challenges. Most of their values are fetched
// by name from records, so a wrong key shows up in the test as different text.
TEST_F(OfxReaderTest, ProfileBrandingAccountsAndChallenges) {
    // The flag for Direct Connect is set because these are server replies. The check inside does
    // not stop the test, since the lambda has to return a controller; callers assert what they
    // need before using the result.
    auto replyFile = [&](const char* name) {
        OFXRootController c;
        c.openOFXData(fixture(QString::fromLatin1(name)), true);
        EXPECT_TRUE(c.isOfxRootValid()) << name << log().toStdString();
        return c;
    };
    const OFXRootController controller = replyFile("profile.ofx");
    ASSERT_TRUE(controller.isOfxRootValid()) << log().toStdString();
    const auto fi = controller.profile();
    ASSERT_TRUE(fi);
    EXPECT_EQ(fi->myDateProfileUpdated, QDate(2023, 12, 1));
    // The record may be missing from a profile, so the pointer is asserted before text() is called
    // on it.
    ASSERT_TRUE(fi->mySignOnProfile());
    EXPECT_EQ(fi->mySignOnProfile()->text(QStringLiteral("url")), QStringLiteral("https://dc.example/ofx"));
    EXPECT_EQ(fi->mySignOnInfoProfile()->text(QStringLiteral("clientUIDReq")), QStringLiteral("Y"));
    // Numbers in these records stay text, so a caller has to convert them itself.
    EXPECT_EQ(fi->mySignOnInfoProfile()->text(QStringLiteral("max")), QStringLiteral("12"));

    const OFXRootController accounts = replyFile("acctinfo.ofx");
    ASSERT_EQ(accounts.accounts().size(), 3u);
    // The reference points into the list held by accounts, so it is good for as long as that
    // controller lives.
    const OFXAccounts& card = *accounts.accounts()[2];
    EXPECT_TRUE(card.isCreditCardAccount());
    EXPECT_EQ(card.getAcctType(), QStringLiteral("CREDITCARD"));
    EXPECT_EQ(card.accountNumber(), QStringLiteral("44"));
    EXPECT_EQ(card.supportXDL, QStringLiteral("N"));
    // A group is wider than a single type: the first account is tested against SAVINGS, and the
    // card below is shown to be outside the group of CHECKING.
    EXPECT_TRUE(accounts.accounts()[0]->isInSameGroup(QStringLiteral("SAVINGS")));
    EXPECT_EQ(accounts.accounts()[1]->accountNumber(), QStringLiteral("12"));
    EXPECT_FALSE(card.isInSameGroup(QStringLiteral("CHECKING")));
    // The type name is accepted with a small letter at its end.
    EXPECT_TRUE(OFXAccounts::isInvestmentAccount(QStringLiteral("401k")));

    const OFXRootController branding = replyFile("branding.ofx");
    ASSERT_EQ(branding.brandCount(), 1);
    const auto details = branding.brands()[0]->brandDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->text(QStringLiteral("status")), QStringLiteral("ACTIVE"));
    // The institution is a record nested in the details; it is asserted first because the next
    // check reads through the pointer.
    ASSERT_TRUE(details->record(QStringLiteral("fi")));
    // The ampersand is a plain character here as well, so these records do not hand placeholders
    // to their callers.
    EXPECT_EQ(details->record(QStringLiteral("fi"))->text(QStringLiteral("FIOrg")),
              QStringLiteral("Harbor & Pine"));
    EXPECT_EQ(branding.brands()[0]->bidInfo()->text(QStringLiteral("PID")), QStringLiteral("7"));
    EXPECT_EQ(details->text(QStringLiteral("FIWebConnectLoginURL")),
              QStringLiteral("https://bank.example/login"));

    // A password change and multi-factor challenges.
    const QString pin = document(QStringLiteral(
        "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240131"
        "<LANGUAGE>ENG</SONRS><PINCHTRNRS><TRNUID>9<STATUS><CODE>15503<SEVERITY>ERROR</STATUS>"
        "</PINCHTRNRS><MFACHALLENGETRNRS><TRNUID>8<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
        "<MFACHALLENGERS><MFACHALLENGE><MFAPHRASEID>MFA13<MFAPHRASELABEL>First pet?</MFACHALLENGE>"
        "<MFACHALLENGE><MFAPHRASEID>MFA14</MFACHALLENGE></MFACHALLENGERS></MFACHALLENGETRNRS>"
        "</SIGNONMSGSRSV1>"));
    const OFXRootController changed = read(pin, true);
    ASSERT_TRUE(changed.isOfxRootValid());
    // The password change has its own status. 15503 is kept in this field while the sign-on status
    // is 0, so a refused change still leaves a valid document to read it from.
    EXPECT_EQ(changed.root()->pinChangeStatusCode, QStringLiteral("15503"));
    // The second challenge has no label and is counted all the same, so its prompt cannot be
    // relied on to hold text.
    ASSERT_EQ(changed.root()->challengeCount(), 2);
    EXPECT_EQ(changed.root()->challenges[0]->prompt, QStringLiteral("First pet?"));
}

// Records what storage is told, and stores what it is asked to.
class RecordingStore : public OFXStatementStore {
public:
    // The flag is written as 0 or 1, and an empty customer leaves two spaces in a row. The count
    // fills %1 first, the three strings fill the next numbers, and the flag fills the last.
    void preProcessStatements(const std::vector<OFXStatementBasePtr>& statements, const QString& bid,
                              const QString& org, const QString& customerID, bool isDirectConnect) override {
        calls << QStringLiteral("pre %1 %2 %3 %4 %5")
                     .arg(statements.size())
                     .arg(bid, org, customerID)
                     .arg(isDirectConnect);
    }
    // Answers the number of transactions as the number stored, which is what the controller adds
    // up for store().
    int storeStatement(const OFXStatement& statement, const OFXRoot&) override {
        calls << QStringLiteral("store %1 %2").arg(statement.acctID, statement.acctType());
        return int(statement.transactions.size());
    }
    // An investment statement adds nothing to the sum; the recorded call is the sole trace that it
    // was handed over.
    int storeInvStatement(const OFXInvStatement& statement, const OFXRoot&) override {
        calls << QStringLiteral("store investment %1").arg(statement.acctID);
        return 0;
    }
    void updateFinancialInstitutionInDB(const QString& bid, const QString& name) override {
        calls << QStringLiteral("institution %1 %2").arg(bid, name);
    }
    void postProcessStatements(const std::vector<OFXStatementBasePtr>& statements, const QString& bid,
                               bool isDirectConnect) override {
        calls << QStringLiteral("post %1 %2 %3").arg(statements.size()).arg(bid).arg(isDirectConnect);
    }
    QString tfAccountName(const QString& bid, const QString& type, const QString& number) override {
        return QStringLiteral("%1/%2/%3").arg(bid, type, number);
    }
    // The calls in the order they came. Tests compare the whole list, so an extra call, a missing
    // one or a different order fails.
    QStringList calls;
};

// Stores two documents through one controller: first a bank and a card statement, then investments
// alone. The recorded calls show the order that storage can count on.
TEST_F(OfxReaderTest, StoringHandsEveryStatementToTheSession) {
    // Declared before the controller, which is given its address, so the store is destroyed after
    // it.
    RecordingStore store;
    OFXRootController controller;
    const QString path = writeFile(
        QStringLiteral("s.ofx"),
        document(signOn() + cardMessages(cardStatement(line(QStringLiteral("C")))) +
                 bankMessages(bankStatement(line(QStringLiteral("B1")) + line(QStringLiteral("B2")))))
            .toUtf8());
    controller.openWebConnectFile(path, &store);
    ASSERT_TRUE(controller.isOfxRootValid());
    // Index 1 is the card although it comes first in the file, because bank statements are put in
    // front.
    EXPECT_EQ(controller.tfAccountName(1), QStringLiteral("1234/CREDITCARD/4000"));
    // Two lines in the bank statement and one in the card statement make 3.
    EXPECT_EQ(controller.store(), 3);
    // Preparation comes first, then the statements in document order, then the institution's name,
    // and the closing step last. The double space stands for an empty customer, and 0 says that
    // this was no Direct Connect reply.
    EXPECT_EQ(store.calls,
              (QStringList{QStringLiteral("pre 2 1234 Harbor  0"), QStringLiteral("store 111 CHECKING"),
                           QStringLiteral("store 4000 CREDITCARD"), QStringLiteral("institution 1234 Harbor"),
                           QStringLiteral("post 2 1234 0")}));

    // A document of investment statements only stores nothing and leaves the institution alone.
    store.calls.clear();
    // This call is given no store; the one passed to openWebConnectFile stays in use, as the calls
    // recorded below show.
    controller.openOFXData(
        document(signOn(QString()) +
                 QStringLiteral("<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>3<STATUS><CODE>0<SEVERITY>"
                                "INFO</STATUS><INVSTMTRS><DTASOF>20240131<CURDEF>USD<INVACCTFROM>"
                                "<BROKERID>b<ACCTID>9</INVACCTFROM></INVSTMTRS></INVSTMTTRNRS>"
                                "</INVSTMTMSGSRSV1>"))
            .toUtf8(),
        false);
    ASSERT_TRUE(controller.isOfxRootValid());
    EXPECT_EQ(controller.store(), 0);
    // The institution call is missing, since there is no bid to file the name under. The empty bid
    // also explains the two spaces after the count in both remaining steps, which still run around
    // the investment statement.
    EXPECT_EQ(store.calls, (QStringList{QStringLiteral("pre 1  Harbor  0"),
                                        QStringLiteral("store investment 9"), QStringLiteral("post 1  0")}));
}

} // namespace
