// Request sets of the developer interface run against a company made by the program: accounts and
// customers added with their opening balances, changed and queried, invoices added through the invoice
// logic; every response checked against the schema and the company file read back with sqlite3.

#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListMerge.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "platform/LocalLink.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/RecordObjects.h"
#include "sdk/TFXMLDeveloperLink.h"
#include "sdk/TFXMLHandlers.h"
#include "sdk/TFXMLRequestProcessor.h"
#include "support/ProgramCompany.h"
#include "transactions/engine/TransServices.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <sqlite3.h>

#include <map>

using programtest::turn;

namespace {

// Wraps raw request markup in the envelope. Both placeholders are filled in one pass, so a percent
// sequence inside the requests is left alone. Nothing is escaped, so the caller passes well-formed
// XML.
QString set(const QString& requests, const QString& onError = QStringLiteral("continueOnError")) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?><TFXML><TFXMLMsgsRq onError=\"%1\">%2</TFXMLMsgsRq></TFXML>")
        .arg(onError, requests);
}

// One response of a response set: its attributes and the text of its elements by path ("AccountRet/Name").
struct Response {
    QString name;
    std::map<QString, QString> attributes;
    QStringList paths; // "path=text" for every leaf, in document order
    // Gives the text of the first leaf with exactly this path; the added "=" stops
    // "AccountRet/Name" from matching a longer element name. With repeated elements, such as
    // several invoice lines, only the first is seen. A missing leaf and an empty one both compare
    // equal to an empty string, so use count() to tell them apart.
    QString value(const QString& path) const {
        for (const QString& p : paths)
            if (p.startsWith(path + u'='))
                return p.mid(path.size() + 1);
        return QString();
    }
    // Counts leaves, not containers: an element with children adds nothing under its own path.
    // Zero means the element was left out, which value() cannot show.
    int count(const QString& path) const {
        int n = 0;
        for (const QString& p : paths)
            n += p.startsWith(path + u'=') ? 1 : 0;
        return n;
    }
    // Throws when the response has no statusCode, as with the empty Response that one() returns
    // after a wrong answer, so the test ends there instead of comparing against nothing.
    QString code() const { return attributes.at(QStringLiteral("statusCode")); }
};

// Walks the tree depth first and writes one "path=text" entry for each element without child
// elements. The first call passes an empty path, so the response's own name is left out and paths
// start at, for example, "AccountRet".
void collect(const xmlNode* node, const QString& path, QStringList& out) {
    const std::vector<xmlNode*> children = tfxml::childElements(node);
    // A response with no children, such as a bare refusal, arrives here with an empty path and
    // must not add an entry that consists of "=" alone.
    if (children.empty() && !path.isEmpty())
        out << path + u'=' + tfxml::nodeText(node);
    for (const xmlNode* c : children)
        collect(c, path.isEmpty() ? tfxml::nodeName(c) : path + u'/' + tfxml::nodeName(c), out);
}

// Splits an answer into its responses in document order. Text that is not XML gives an empty
// vector, while XML without a TFXMLMsgsRs element throws at at(0).
std::vector<Response> parse(const QString& text) {
    std::vector<Response> out;
    const QByteArray bytes = text.toUtf8();
    // The length passed is that of the UTF-8 bytes, which differs from the QString's length once
    // the text holds non-ASCII characters. XML_PARSE_NONET keeps the parser from fetching anything
    // over the network.
    const tfxml::DocPtr doc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                          XML_PARSE_NONET | XML_PARSE_NOBLANKS));
    if (!doc)
        return out;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    for (const xmlNode* rs : tfxml::childElements(tfxml::childElements(root, "TFXMLMsgsRs").at(0))) {
        Response r;
        r.name = tfxml::nodeName(rs);
        for (const xmlAttr* a = rs->properties; a; a = a->next) {
            // xmlGetProp returns a newly allocated string that the caller owns. It is copied into
            // the map first and then released with xmlFree.
            xmlChar* v = xmlGetProp(rs, a->name);
            r.attributes[QString::fromUtf8(reinterpret_cast<const char*>(a->name))] =
                QString::fromUtf8(reinterpret_cast<const char*>(v));
            xmlFree(v);
        }
        collect(rs, QString(), r.paths);
        out.push_back(std::move(r));
    }
    return out;
}

// Writes the text to a temporary file and has xmllint check it against the schema. The out
// parameter must not be null; it receives whatever xmllint wrote to its error stream, also when
// the text is valid. The folder goes away on return.
bool validates(const QString& text, QString* why) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("response.xml")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    // Closing flushes the buffered text to disk; xmllint is another process and would otherwise
    // read an incomplete file.
    file.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                           QStringLiteral(TF_TFXML_SCHEMA), file.fileName()});
    lint.waitForFinished(30000);
    *why = QString::fromUtf8(lint.readAllStandardError());
    return lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

// Uses the program's own date function, not Qt's clock. The ISO form yyyy-MM-dd is also what
// sqlite's date() yields, so the result compares directly with Line::date and with dates in
// responses.
QString today() {
    return DateToQDate(GetSystemDate()).toString(Qt::ISODate);
}

// A line of the company file as sqlite3 reads it.
struct Line {
    // The ZMASTERMO value shared by the lines of one transaction; expectSoundBooks groups by it.
    int master;
    // The ZVIEW number that tells the kinds of transaction apart: the tests expect 4 on invoice
    // lines and 8 on a journal entry.
    int view;
    // Each is empty when the column is NULL or the join finds no row, so a line without a customer
    // has an empty name.
    QString account, name, date, dueDate, memo;
    // Signed, so that the posting lines of a transaction cancel: 500 on Petty Cash stands against
    // -500 on Opening Balance Equity.
    double amount;
};

} // namespace

// Fixture for tests that send request sets and compare two views of the outcome: the parsed
// answer, through run() and one(), and the stored rows, through lines(), scalar() and count(). The
// second view reads the company file through its own sqlite connection, so it sees what was really
// written and not what the program holds in memory.
class TFXMLCompany : public programtest::ProgramCompanyBase {
protected:
    // The program's runtime folder (and so the developer link's socket) is the test's own: the suite's
    // other programs run at the same time.
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        // A null result means the variable was not set, which differs from set but empty; TearDown
        // needs that difference to restore the environment exactly.
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        // This has to come after the variable is changed, so that the folder is made under the
        // test's own directory, and before the base SetUp, which opens the company and with it the
        // developer link.
        if (groupOpenLinkFolder) {
            ASSERT_TRUE(QDir().mkpath(locallink::RuntimeFolder()));
            // Gives the group read and enter rights, mode 0750, on the folder that is to hold the
            // socket; TFXMLOpenFolder expects the link to stay away because of it.
            QFile::setPermissions(locallink::RuntimeFolder(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        }
        // The company is open once this returns, so the environment and the folder must be ready
        // by now.
        ProgramCompanyBase::SetUp();
    }
    void TearDown() override {
        // Runs while the variable still points at the test's folder, undoing SetUp in reverse
        // order.
        ProgramCompanyBase::TearDown();
        // An originally unset variable is removed again instead of being left behind as an empty
        // one.
        previousRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }
    // Runs the set, checks the answer against the schema and parses it.
    std::vector<Response> run(const QString& requests,
                              const QString& onError = QStringLiteral("continueOnError")) {
        // The answer is kept in the fixture so that later assertions can print it. The event loop
        // then gets a turn before the caller looks at the books. A schema violation is recorded as
        // a failure, but the answer is still parsed, so the caller's own checks run too.
        last = tfxml::executeCompanyRequestSet(set(requests, onError));
        turn();
        QString why;
        EXPECT_TRUE(validates(last, &why)) << why.toStdString() << last.toStdString();
        return parse(last);
    }
    // For sets with a single request. A different number of responses is reported with the full
    // answer; if there are none, an empty Response is returned, on which code() throws.
    Response one(const QString& request) {
        std::vector<Response> all = run(request);
        EXPECT_EQ(all.size(), 1u) << last.toStdString();
        return all.empty() ? Response{} : all.front();
    }

    // Reads posting lines straight from the file. The argument is a complete WHERE clause with its
    // literals already quoted; it follows the joins, so it may use the aliases t for lines, a for
    // accounts and n for names. The result is ordered by transaction and then by record number,
    // which lets tests rely on the first line of a transaction.
    std::vector<Line> lines(const QString& where = QString()) {
        std::vector<Line> out;
        sqlite3* db = nullptr;
        // A read-only connection of its own sees committed data only, so a change the program has
        // not yet saved does not show up here.
        EXPECT_EQ(sqlite3_open_v2(companyFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        // Dates are stored as seconds from 2001-01-01, and the added constant moves them to the
        // Unix epoch: a stored 0 reads as 2001-01-01 and 86400 as 2001-01-02. The LEFT JOINs keep
        // lines that have no account or no name; an inner join would silently drop them.
        const QByteArray sql =
            ("SELECT t.ZMASTERMO, t.ZVIEW, a.ZNAME, n.ZNAME, date(t.ZDATE + 978307200, 'unixepoch'), "
             "date(t.ZDUEDATE + 978307200, 'unixepoch'), t.ZMEMO, CAST(t.ZAMOUNT AS REAL) FROM ZTARGS t "
             "LEFT JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO LEFT JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO " +
             where + " ORDER BY t.ZMASTERMO, t.ZRECNUM")
                .toUtf8();
        // Stays null when the SQL does not prepare; the loop below is then skipped, and finalizing
        // a null statement does nothing.
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // sqlite returns a null pointer for a NULL column, and its text is valid only until the
        // next step, so it is copied into a QString at once.
        const auto text = [&](int c) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            return t ? QString::fromUtf8(t) : QString();
        };
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), text(2), text(3), text(4),
                           text(5), text(6), sqlite3_column_double(st, 7)});
        // The statement goes before the connection, because sqlite3_close refuses to close while a
        // statement is still open.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    // First column of the first row as text. No row, a NULL value and SQL that does not prepare
    // all give an empty string, which count() turns into 0.
    QString scalar(const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(companyFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        QString out;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                out = QString::fromUtf8(t);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    // Every transaction's posting lines sum to zero and the file is sound (a group's own lines name no
    // account: they carry its total for the form).
    void expectSoundBooks() {
        // Adds up the signed amounts per transaction. An opening balance of 500 gives 500 and
        // -500, which sum to 0.
        std::map<int, double> sums;
        for (const Line& l : lines(QStringLiteral("WHERE t.ZACCNTMO IS NOT NULL")))
            sums[l.master] += l.amount;
        // The tolerance is half a cent: it absorbs the rounding of amounts read as floating point
        // and still catches a difference of one cent.
        for (const auto& [master, sum] : sums)
            EXPECT_NEAR(sum, 0.0, 0.005) << "master " << master;
        EXPECT_EQ(scalar("PRAGMA integrity_check"), QStringLiteral("ok"));
    }
    int count(const char* sql) { return scalar(sql).toInt(); }

    // The extra markup goes in after AccountType, and the name is not escaped. The fixed requestID
    // lets a test check that the response carries it back.
    static QString accountAdd(const QString& name, const QString& type, const QString& extra = QString()) {
        return QStringLiteral("<AccountAddRq requestID=\"a\"><AccountAdd><Name>%1</Name><AccountType>%2"
                              "</AccountType>%3</AccountAdd></AccountAddRq>")
            .arg(name, type, extra);
    }
    // Unlike accountAdd this sends no requestID. The extra markup follows the name.
    static QString customerAdd(const QString& name, const QString& extra = QString()) {
        return QStringLiteral("<CustomerAddRq><CustomerAdd><Name>%1</Name>%2</CustomerAdd></CustomerAddRq>")
            .arg(name, extra);
    }
    // Writes an item straight into the item list, not through the XML interface, so the tests do
    // not depend on item requests. Returns the new item's id; callers check that it is above 0.
    int16_t addItem(const char* name, int16_t type, int64_t cents, int16_t accnt) {
        Item i;
        i.name = QString::fromLatin1(name);
        i.desc = QStringLiteral("%1 work").arg(i.name);
        i.type = type;
        // The price is split into whole units and hundredths: 5000 becomes 50 and 0, and 250
        // becomes 2 and 50. The sign is fixed as positive, so a negative amount must not be
        // passed.
        i.salesPrice =
            RecordAmounts::make(BalCreate(kBalPositive, uint32_t(cents / 100), unsigned(cents % 100)));
        i.postAccnt = accnt;
        i.taxable = true;
        return write(gpItemList(), 0, i);
    }

    // Raw text of the latest answer, overwritten by each run() and streamed into failure messages.
    QString last;
    QTemporaryDir runtime;
    QByteArray previousRuntime;
    // Has to be set in a subclass's constructor, because SetUp reads it before the test body
    // starts.
    bool groupOpenLinkFolder = false;
};

TEST_F(TFXMLCompany, AccountOpeningBalancesRecordByAccountType) {
    // Each row adds one account with an opening balance and states what must reach the books. The
    // rows share one company, so each account needs a name of its own by which its lines can be
    // found.
    const struct {
        const char* name;
        const char* type;
        const char* balance;
        int view; // 0: nothing recorded
        // The stored sign, which depends on the side of the books: 200 on the credit card Visa is
        // stored as -200, and -200 on Amex as 200, while a bank account keeps the sign it was
        // given.
        double onAccount;
    } cases[] = {
        {"Petty Cash", "Bank", "500", 2, 500},
        {"Drawer", "Bank", "-500", 3, -500},
        {"Visa", "CreditCard", "200", 1, -200},
        {"Amex", "CreditCard", "-200", 11, 200},
        // The engine records a check off an account that is no bank account as a journal entry.
        {"Owner Capital", "Equity", "500", 8, -500},
        {"Clients", "AccountsReceivable", "500", 0, 0},
        {"Suppliers", "AccountsPayable", "500", 0, 0},
        {"Fees", "Income", "500", 0, 0},
        {"Rent", "Expense", "500", 0, 0},
        {"Safe", "Bank", "0", 0, 0},
    };
    for (const auto& c : cases) {
        const Response r = one(accountAdd(QString::fromLatin1(c.name), QString::fromLatin1(c.type),
                                          QStringLiteral("<OpenBalance>%1</OpenBalance>").arg(c.balance)));
        ASSERT_EQ(r.code(), QStringLiteral("0")) << c.name << last.toStdString();
        // The map sorts by attribute name, so this shows that requestID came back and that no
        // attribute sorts before it; it says nothing about the order in the document.
        EXPECT_EQ(r.attributes.begin()->first, QStringLiteral("requestID"));
        EXPECT_TRUE(r.value(QStringLiteral("AccountRet/ListID")).startsWith(u'p')) << c.name;
        EXPECT_EQ(r.value(QStringLiteral("AccountRet/AccountType")), QString::fromLatin1(c.type));
        // Finds the line on the new account only. Its transaction number then leads to the other
        // side, which carries a different account.
        const std::vector<Line> own = lines(QStringLiteral("WHERE a.ZNAME = '%1'").arg(c.name));
        if (c.view == 0) {
            EXPECT_TRUE(own.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(own.size(), 1u) << c.name;
        EXPECT_EQ(own[0].view, c.view) << c.name;
        EXPECT_DOUBLE_EQ(own[0].amount, c.onAccount) << c.name;
        EXPECT_EQ(own[0].date, today()) << c.name;
        // The account's own line has the lower record number and comes first, so the second one
        // must be the offset. With just two lines that sum to zero, its amount follows from the
        // first.
        const std::vector<Line> all = lines(QStringLiteral("WHERE t.ZMASTERMO = %1").arg(own[0].master));
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[1].account, QStringLiteral("Opening Balance Equity")) << c.name;
    }
    // The chart of accounts shows the balance.
    const int16_t petty = EdListFullPath2ItemID(gpAccntList(), QStringLiteral("Petty Cash"), 0);
    ASSERT_GT(petty, 0);
    BalType shown;
    EdListGetEndingBal(shown, gpAccntList(), petty, false);
    EXPECT_EQ(Money2NSString(shown, 0), QStringLiteral("500.00"));
    const Response q =
        one(QStringLiteral("<AccountQueryRq><FullName>Petty Cash</FullName></AccountQueryRq>"));
    // Responses carry five decimals where the chart of accounts shows two.
    EXPECT_EQ(q.value(QStringLiteral("AccountRet/Balance")), QStringLiteral("500.00000"));
    expectSoundBooks();
}

TEST_F(TFXMLCompany, RefusedAccountAddsStoreNothing) {
    // Stored up front so that the duplicate-name row has something to clash with, and before the
    // count is taken, so that it belongs to the baseline.
    ASSERT_EQ(one(accountAdd(QStringLiteral("Checking"), QStringLiteral("Bank"))).code(),
              QStringLiteral("0"));
    const int before = count("SELECT count(*) FROM ZACCOUNTS");
    // Each row spoils one part of an otherwise acceptable request, so the code can be traced to
    // that part. 2011-02-30 has the right form but is no calendar date, and the ListID with a
    // condition attached must be refused as an unknown reference, not evaluated as SQL.
    const struct {
        QString request;
        const char* code;
        const char* message; // a part of the status message
    } cases[] = {
        {accountAdd(QString(32, u'N'), QStringLiteral("Bank")), "3210", "Name"},
        {accountAdd(QStringLiteral("Savings"), QStringLiteral("Bank"),
                    QStringLiteral("<AccountNumber>12345678</AccountNumber>")),
         "3210", "AccountNumber"},
        {accountAdd(QStringLiteral("Checking"), QStringLiteral("Bank")), "3100", "Checking"},
        {accountAdd(QStringLiteral("Savings"), QStringLiteral("Bank"),
                    QStringLiteral("<OpenBalance>lots</OpenBalance>")),
         "3040", "OpenBalance"},
        {accountAdd(
             QStringLiteral("Savings"), QStringLiteral("Bank"),
             QStringLiteral("<OpenBalance>5</OpenBalance><OpenBalanceDate>2011-02-30</OpenBalanceDate>")),
         "3020", "OpenBalanceDate"},
        {accountAdd(QStringLiteral("Savings"), QStringLiteral("Vault")), "3110", "AccountType"},
        {accountAdd(QStringLiteral("Savings"), QStringLiteral("Bank"),
                    QStringLiteral("<ParentRef><ListID>p12 OR 1=1</ListID></ParentRef>")),
         "3130", "p12 OR 1=1"},
    };
    for (const auto& c : cases) {
        const Response r = one(c.request);
        EXPECT_EQ(r.code(), QString::fromLatin1(c.code)) << last.toStdString();
        EXPECT_TRUE(r.attributes.at(QStringLiteral("statusMessage")).contains(QString::fromLatin1(c.message)))
            << last.toStdString();
        // Counted after each row, so that a request that stores an account despite its refusal is
        // named in the failure.
        EXPECT_EQ(count("SELECT count(*) FROM ZACCOUNTS"), before) << c.request.toStdString();
    }
    // Checking was added without an opening balance, so a line here could come only from one of
    // the refused requests.
    EXPECT_EQ(count("SELECT count(*) FROM ZTARGS"), 0);
    // An account's tax-line name is left out for the texts of no line, which all begin with "<".
    for (const uint16_t entry : {3, 7, 12})
        EXPECT_TRUE(GetIndNSString(11700, entry).startsWith(u'<')) << entry;
}

TEST_F(TFXMLCompany, AccountModRenamesMovesAndRefusesClashes) {
    // Sent as one set: Hotels names Travel as its parent, which works only because Travel is added
    // by an earlier request of the same set.
    run(accountAdd(QStringLiteral("Checking"), QStringLiteral("Bank")) +
        accountAdd(QStringLiteral("Savings"), QStringLiteral("Bank")) +
        accountAdd(QStringLiteral("Travel"), QStringLiteral("Expense")) +
        accountAdd(QStringLiteral("Hotels"), QStringLiteral("Expense"),
                   QStringLiteral("<ParentRef><FullName>Travel</FullName></ParentRef>")) +
        accountAdd(QStringLiteral("Costs"), QStringLiteral("Expense")));
    // Takes the full path with colons between the levels, for example "Costs:Sub:Travel:Hotels".
    const auto account = [&](const char* full) {
        return one(QStringLiteral("<AccountQueryRq><FullName>%1</FullName></AccountQueryRq>").arg(full));
    };
    const Response savings = account("Savings");
    const QString id = savings.value(QStringLiteral("AccountRet/ListID"));
    const QString seq = savings.value(QStringLiteral("AccountRet/EditSequence"));
    // The sequence is the account's modification time, in whole seconds of the store's reference date.
    EXPECT_GT(seq.toLongLong(), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ZACCOUNTS WHERE ZNAME = 'Savings' AND ZTFMODDATE IS NOT NULL"), 1);
    // A change must carry the account's current EditSequence, which shows that the caller saw the
    // latest state; a different value is refused with 3200.
    const auto mod = [&](const QString& listID, const QString& sequence, const QString& body) {
        return one(
            QStringLiteral("<AccountModRq><AccountMod><ListID>%1</ListID><EditSequence>%2</EditSequence>%3"
                           "</AccountMod></AccountModRq>")
                .arg(listID, sequence, body));
    };
    // The sequence is the right one here, so the refusal can come only from the name, which
    // another account already uses.
    Response r = mod(id, seq, QStringLiteral("<Name>Checking</Name>"));
    EXPECT_EQ(r.code(), QStringLiteral("3100"));
    EXPECT_TRUE(r.attributes.at(QStringLiteral("statusMessage")).contains(QStringLiteral("Checking")));
    EXPECT_EQ(count("SELECT count(*) FROM ZACCOUNTS WHERE ZNAME = 'Savings'"), 1);
    // Appends a digit, so that 700 would become 7001: still a number, but not the account's
    // sequence. The message must quote the value that was sent.
    r = mod(id, seq + u'1', QStringLiteral("<Name>Reserve</Name>"));
    EXPECT_EQ(r.code(), QStringLiteral("3200"));
    EXPECT_TRUE(r.attributes.at(QStringLiteral("statusMessage")).contains(seq + u'1'));
    // The original sequence still works, which shows that the two refusals did not touch the
    // account's modification time.
    r = mod(id, seq, QStringLiteral("<Name>Reserve</Name>"));
    EXPECT_EQ(r.code(), QStringLiteral("0")) << last.toStdString();
    EXPECT_EQ(r.value(QStringLiteral("AccountRet/Name")), QStringLiteral("Reserve"));
    EXPECT_EQ(count("SELECT count(*) FROM ZACCOUNTS WHERE ZNAME = 'Reserve'"), 1);
    // Travel (and its Hotels) moves two levels down: under Costs:Sub.
    run(accountAdd(QStringLiteral("Sub"), QStringLiteral("Expense"),
                   QStringLiteral("<ParentRef><FullName>Costs</FullName></ParentRef>")));
    // Read again just before the change, because the request needs Travel's own id and current
    // sequence.
    const Response travel = account("Travel");
    r = mod(travel.value(QStringLiteral("AccountRet/ListID")),
            travel.value(QStringLiteral("AccountRet/EditSequence")),
            QStringLiteral("<ParentRef><FullName>Costs:Sub</FullName></ParentRef>"));
    EXPECT_EQ(r.code(), QStringLiteral("0")) << last.toStdString();
    // Levels count from 0: Costs is 0, Sub 1, Travel 2 and Hotels 3. Finding Hotels on this path
    // shows that the child moved along with its parent.
    EXPECT_EQ(account("Costs:Sub:Travel:Hotels").value(QStringLiteral("AccountRet/Sublevel")),
              QStringLiteral("3"));
    // A parent that is the account's own descendant.
    const Response costs = account("Costs");
    // Travel now lies under Costs, so accepting this would make a loop in the account tree.
    r = mod(costs.value(QStringLiteral("AccountRet/ListID")),
            costs.value(QStringLiteral("AccountRet/EditSequence")),
            QStringLiteral("<ParentRef><FullName>Costs:Sub:Travel</FullName></ParentRef>"));
    EXPECT_EQ(r.code(), QStringLiteral("3130"));
    expectSoundBooks();
}

TEST_F(TFXMLCompany, AccountQueriesFilterByTypeActivityAndCount) {
    run(accountAdd(QStringLiteral("Checking"), QStringLiteral("Bank")) +
        accountAdd(QStringLiteral("Savings"), QStringLiteral("Bank")) +
        accountAdd(QStringLiteral("Old Bank"), QStringLiteral("Bank"),
                   QStringLiteral("<IsActive>false</IsActive>")) +
        accountAdd(QStringLiteral("Visa"), QStringLiteral("CreditCard")) +
        accountAdd(QStringLiteral("Fees"), QStringLiteral("Income")));
    // Collects the account names of one query. The text is cut at the first "=" only, so a name
    // containing that sign stays whole, and the list is sorted so that the comparisons do not
    // depend on the order of the answer.
    const auto names = [&](const QString& body, const QString& attributes = QString()) {
        const Response r = one(QStringLiteral("<AccountQueryRq%1>%2</AccountQueryRq>").arg(attributes, body));
        QStringList out;
        for (const QString& p : r.paths)
            if (p.startsWith(QStringLiteral("AccountRet/Name=")))
                out << p.section(u'=', 1);
        out.sort();
        return out;
    };
    const QString both =
        QStringLiteral("<AccountType>Bank</AccountType><AccountType>CreditCard</AccountType>");
    // Without an ActiveStatus only active accounts are answered: Old Bank is missing here and
    // makes the fourth in the query for All below.
    EXPECT_EQ(names(both),
              (QStringList{QStringLiteral("Checking"), QStringLiteral("Savings"), QStringLiteral("Visa")}));
    EXPECT_EQ(names(QStringLiteral("<ActiveStatus>All</ActiveStatus>") + both).size(), 4);
    EXPECT_EQ(names(both + QStringLiteral("<MaxReturned>2</MaxReturned>")).size(), 2);
    EXPECT_TRUE(names(QStringLiteral("<AccountType>Vault</AccountType>")).isEmpty());
    const Response meta =
        one(QStringLiteral("<AccountQueryRq metaData=\"MetaDataOnly\">%1</AccountQueryRq>").arg(both));
    // The metadata form reports how many accounts match, here Checking, Savings and Visa, without
    // returning one of them.
    EXPECT_EQ(meta.attributes.at(QStringLiteral("retCount")), QStringLiteral("3"));
    EXPECT_EQ(meta.count(QStringLiteral("AccountRet/Name")), 0);
}

TEST_F(TFXMLCompany, CustomersAddWithOpeningInvoiceAndParsedAddress) {
    Response r = one(customerAdd(
        QStringLiteral("Harbour Cafe"),
        QStringLiteral(
            "<BillAddress><Addr1>Harbour Cafe</Addr1><Addr2>1 Quay Street</Addr2>"
            "<Addr3>Port Town, CA 94110</Addr3></BillAddress>"
            "<ShipAddress><Addr1>2 Dock Road</Addr1><Addr2>Port Town, CA 94110</Addr2><City>Bayside</City>"
            "</ShipAddress><OpenBalance>250</OpenBalance><OpenBalanceDate>2011-01-31</OpenBalanceDate>")));
    ASSERT_EQ(r.code(), QStringLiteral("0")) << last.toStdString();
    EXPECT_EQ(r.value(QStringLiteral("CustomerRet/BillAddress/Addr2")), QStringLiteral("1 Quay Street"));
    EXPECT_EQ(r.value(QStringLiteral("CustomerRet/BillAddress/Addr3")),
              QStringLiteral("Port Town, CA 94110"));
    // The request gave no City for the billing address; city, state and postal code are read out
    // of its last line, "Port Town, CA 94110", while the line itself is kept as sent.
    EXPECT_EQ(r.value(QStringLiteral("CustomerRet/BillAddress/City")), QStringLiteral("Port Town"));
    EXPECT_EQ(r.value(QStringLiteral("CustomerRet/BillAddress/State")), QStringLiteral("CA"));
    EXPECT_EQ(r.value(QStringLiteral("CustomerRet/BillAddress/PostalCode")), QStringLiteral("94110"));
    // Here the address line says Port Town, but a City was given as well, and the given element
    // wins over the parsed one.
    EXPECT_EQ(r.value(QStringLiteral("CustomerRet/ShipAddress/City")), QStringLiteral("Bayside"));
    EXPECT_EQ(scalar("SELECT ZSTREET10 FROM ZNAMES WHERE ZNAME = 'Harbour Cafe'"),
              QStringLiteral("1 Quay Street"));
    // The last digit of the column tells the two addresses apart: 0 is the billing address and 1
    // the shipping address, so ZCITY0 holds Port Town.
    EXPECT_EQ(scalar("SELECT ZCITY1 FROM ZNAMES WHERE ZNAME = 'Harbour Cafe'"), QStringLiteral("Bayside"));
    const std::vector<Line> opening = lines(QStringLiteral("WHERE n.ZNAME = 'Harbour Cafe'"));
    // Only the receivable side of the opening invoice carries the customer's name, so one line is
    // found although the transaction has more.
    ASSERT_EQ(opening.size(), 1u) << last.toStdString();
    EXPECT_EQ(opening[0].view, 4);
    EXPECT_DOUBLE_EQ(opening[0].amount, 250);
    EXPECT_EQ(opening[0].date, QStringLiteral("2011-01-31"));
    EXPECT_EQ(opening[0].dueDate, QStringLiteral("2011-01-31"));
    EXPECT_EQ(opening[0].memo, QStringLiteral("Opening balance"));
    EXPECT_EQ(r.value(QStringLiteral("CustomerRet/Balance")), QStringLiteral("250.00000"));

    // Without a date: today. A sales-tax item makes the customer taxable.
    PrefGetPref()->setSalesTaxEnabled(true);
    ASSERT_GT(addItem("State Tax", kItemTypeSalesTax, 400, 0), 0);
    r = one(customerAdd(QStringLiteral("Quay Books"),
                        QStringLiteral("<ItemSalesTaxRef><FullName>State Tax</FullName></ItemSalesTaxRef>"
                                       "<OpenBalance>10</OpenBalance>")));
    ASSERT_EQ(r.code(), QStringLiteral("0")) << last.toStdString();
    EXPECT_EQ(r.value(QStringLiteral("CustomerRet/IsTaxable")), QStringLiteral("1"));
    EXPECT_EQ(r.value(QStringLiteral("CustomerRet/ItemSalesTaxRef/FullName")), QStringLiteral("State Tax"));
    EXPECT_EQ(lines(QStringLiteral("WHERE n.ZNAME = 'Quay Books'")).at(0).date, today());
    // A change that gives a customer a tax item makes it taxable too.
    const Response cafe =
        one(QStringLiteral("<CustomerQueryRq><FullName>Harbour Cafe</FullName></CustomerQueryRq>"));
    // Establishes that the customer was not taxable, so that the 1 after the change can be put
    // down to the tax item.
    EXPECT_EQ(cafe.value(QStringLiteral("CustomerRet/IsTaxable")), QStringLiteral("0"));
    r = one(QStringLiteral("<CustomerModRq><CustomerMod><ListID>%1</ListID><EditSequence>%2</EditSequence>"
                           "<ItemSalesTaxRef><FullName>State Tax</FullName></ItemSalesTaxRef></CustomerMod>"
                           "</CustomerModRq>")
                .arg(cafe.value(QStringLiteral("CustomerRet/ListID")),
                     cafe.value(QStringLiteral("CustomerRet/EditSequence"))));
    EXPECT_EQ(r.code(), QStringLiteral("0")) << last.toStdString();
    EXPECT_EQ(r.value(QStringLiteral("CustomerRet/IsTaxable")), QStringLiteral("1"));
    // The change did not mention the address, so the stored one must still be there.
    EXPECT_EQ(scalar("SELECT ZCITY0 FROM ZNAMES WHERE ZNAME = 'Harbour Cafe'"), QStringLiteral("Port Town"));
    expectSoundBooks();
}

TEST_F(TFXMLCompany, RefusedCustomerRequestsChangeNothing) {
    ASSERT_EQ(one(customerAdd(QStringLiteral("Harbour Cafe"))).code(), QStringLiteral("0"));
    Name vendor(1);
    vendor.name = QStringLiteral("Paper Mill");
    // Written directly to the name list, because the requests under test only add customers.
    ASSERT_GT(write(gpNameList(), 0, vendor), 0);
    // A ListID is the letter p followed by the row's primary key; building it here lets a customer
    // request point at a vendor.
    const QString vendorID = scalar("SELECT 'p' || Z_PK FROM ZNAMES WHERE ZNAME = 'Paper Mill'");
    const int before = count("SELECT count(*) FROM ZNAMES");
    // Names are shared between the kinds of entry, so a customer called like the vendor Paper Mill
    // is refused as a duplicate. The vendor's ListID in a customer change is answered as not
    // found, whatever its EditSequence.
    const struct {
        QString request;
        const char* code;
    } cases[] = {
        {customerAdd(QString(42, u'N')), "3210"},
        {customerAdd(QStringLiteral("Harbour Cafe")), "3100"},
        {customerAdd(QStringLiteral("Paper Mill")), "3100"},
        {customerAdd(QStringLiteral("Dock Co"), QStringLiteral("<OpenBalance>x</OpenBalance>")), "3040"},
        {customerAdd(QStringLiteral("Dock Co"),
                     QStringLiteral("<TermsRef><FullName>Net 99</FullName></TermsRef>")),
         "3120"},
        {QStringLiteral("<CustomerModRq><CustomerMod><ListID>%1</ListID><EditSequence>0</EditSequence>"
                        "<Name>Renamed</Name></CustomerMod></CustomerModRq>")
             .arg(vendorID),
         "3120"},
        {QStringLiteral("<CustomerAddRq><CustomerAdd/></CustomerAddRq>"), "3150"},
    };
    for (const auto& c : cases) {
        const Response r = one(c.request);
        EXPECT_EQ(r.code(), QString::fromLatin1(c.code)) << c.request.toStdString() << last.toStdString();
        EXPECT_EQ(count("SELECT count(*) FROM ZNAMES"), before) << c.request.toStdString();
    }
    // A rename leaves the number of rows as it was, so the count in the loop would miss it.
    EXPECT_EQ(count("SELECT count(*) FROM ZNAMES WHERE ZNAME = 'Renamed'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ZTARGS"), 0);
}

TEST_F(TFXMLCompany, CustomerQueriesAnswerCustomersOnlyAndFilterTheirBalance) {
    // Kitchen is a job under Small Client, so the parent must come earlier in the set. The
    // parent's total becomes 20 + 1200 = 1220, while its own balance stays at 20.
    run(customerAdd(QStringLiteral("Big Client"), QStringLiteral("<OpenBalance>1500</OpenBalance>")) +
        customerAdd(QStringLiteral("Small Client"), QStringLiteral("<OpenBalance>20</OpenBalance>")) +
        customerAdd(QStringLiteral("Huge Client"), QStringLiteral("<OpenBalance>9000</OpenBalance>")) +
        customerAdd(QStringLiteral("Kitchen"),
                    QStringLiteral("<ParentRef><FullName>Small Client</FullName></ParentRef>"
                                   "<OpenBalance>1200</OpenBalance>")));
    Name vendor(1);
    vendor.name = QStringLiteral("Paper Mill");
    ASSERT_GT(write(gpNameList(), 0, vendor), 0);
    // The loop runs over a member of the temporary returned by one(); binding it directly keeps
    // the whole Response alive until the loop ends. Going through a function that returns a
    // reference would not.
    const auto names = [&](const QString& body) {
        QStringList out;
        for (const QString& p : one(QStringLiteral("<CustomerQueryRq>%1</CustomerQueryRq>").arg(body)).paths)
            if (p.startsWith(QStringLiteral("CustomerRet/Name=")))
                out << p.section(u'=', 1);
        out.sort();
        return out;
    };
    // The vendor is in the list by now and must not be counted.
    EXPECT_EQ(names(QString()).size(), 4) << last.toStdString();
    // Asked for by its full name, the vendor is answered nevertheless.
    EXPECT_EQ(names(QStringLiteral("<FullName>Paper Mill</FullName>")),
              QStringList{QStringLiteral("Paper Mill")});
    const QString over =
        QStringLiteral("<TotalBalanceFilter><Operator>GreaterThan</Operator><Amount>1000</Amount>"
                       "</TotalBalanceFilter>");
    // A customer's total counts its jobs'.
    EXPECT_EQ(names(over), (QStringList{QStringLiteral("Big Client"), QStringLiteral("Huge Client"),
                                        QStringLiteral("Kitchen"), QStringLiteral("Small Client")}));
    EXPECT_EQ(one(QStringLiteral("<CustomerQueryRq><FullName>Small Client</FullName></CustomerQueryRq>"))
                  .value(QStringLiteral("CustomerRet/TotalBalance")),
              QStringLiteral("1220.00000"));
    EXPECT_EQ(
        one(QStringLiteral("<CustomerQueryRq><FullName>Small Client:Kitchen</FullName></CustomerQueryRq>"))
            .value(QStringLiteral("CustomerRet/Sublevel")),
        QStringLiteral("1"));
    // MaxReturned counts before the balance filter.
    EXPECT_LE(names(QStringLiteral("<MaxReturned>1</MaxReturned>") + over).size(), 1);
    // The filter looks at the entry's own name: Kitchen is not matched although its full name,
    // "Small Client:Kitchen", starts with the same letters.
    EXPECT_EQ(names(QStringLiteral(
                  "<NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>Sm</Name></NameFilter>")),
              QStringList{QStringLiteral("Small Client")});
}

// Adds to the company what an invoice needs: an income account, the items Design at 50.00 and
// Prints at 2.50, and a customer with a billing address. The customer has no opening balance, so
// the books hold no transaction when a test starts, and tests may expect invoice number 1 and an
// empty ZMASTERS table.
class TFXMLInvoices : public TFXMLCompany {
protected:
    // The base has to run first, since the account and the items are written into the company it
    // opens.
    void SetUp() override {
        TFXMLCompany::SetUp();
        income = addAccount("Design Income", 10);
        design = addItem("Design", kItemTypeService, 5000, income);
        prints = addItem("Prints", kItemTypeNonInventory, 250, income);
        ASSERT_TRUE(income > 0 && design > 0 && prints > 0);
        ASSERT_EQ(one(customerAdd(QStringLiteral("Harbour Cafe"),
                                  QStringLiteral(
                                      "<BillAddress><Addr1>Harbour Cafe</Addr1><Addr2>1 Quay Street</Addr2>"
                                      "</BillAddress>")))
                      .code(),
                  QStringLiteral("0"));
    }
    // The body follows the customer reference and holds header elements first and then lines.
    static QString invoice(const QString& body) {
        return QStringLiteral(
                   "<InvoiceAddRq requestID=\"7\"><InvoiceAdd><CustomerRef><FullName>Harbour Cafe</FullName>"
                   "</CustomerRef>%1</InvoiceAdd></InvoiceAddRq>")
            .arg(body);
    }
    // Without extra markup the line names just the item, and quantity and rate are left to the
    // program.
    static QString line(const char* item, const QString& extra) {
        return QStringLiteral("<InvoiceLineAdd><ItemRef><FullName>%1</FullName></ItemRef>%2</InvoiceLineAdd>")
            .arg(QString::fromLatin1(item), extra);
    }
    int16_t income = 0, design = 0, prints = 0;
};

TEST_F(TFXMLInvoices, AnInvoiceWithOneLineTakesTheFormsDefaults) {
    // Only customer, item and quantity are given, so the other values checked below come from
    // defaults: 2 at the item's price of 50.00 makes 100.00.
    const Response r = one(invoice(line("Design", QStringLiteral("<Quantity>2</Quantity>"))));
    ASSERT_EQ(r.code(), QStringLiteral("0")) << last.toStdString();
    EXPECT_EQ(r.attributes.begin()->first, QStringLiteral("requestID"));
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/CustomerRef/FullName")), QStringLiteral("Harbour Cafe"));
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/BillAddress/Addr2")), QStringLiteral("1 Quay Street"))
        << last.toStdString();
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/TxnDate")), today());
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/ShipDate")), today());
    // The customer has no terms, so the invoice falls due on its own date.
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/DueDate")), today());
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/IsToBePrinted")),
              PrefGetPref()->invoiceToPrint() ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/ARAccountRef/FullName")),
              QStringLiteral("Accounts Receivable"));
    // An element without a value is left out of the answer, not sent empty.
    EXPECT_EQ(r.count(QStringLiteral("InvoiceRet/InvoiceLineRet/ServiceDate")), 0);
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/RefNumber")), QStringLiteral("1"));
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/InvoiceLineRet/ItemRef/FullName")),
              QStringLiteral("Design"));
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/InvoiceLineRet/Quantity")), QStringLiteral("2.00000"));
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/InvoiceLineRet/Rate")), QStringLiteral("50.00000"));
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/InvoiceLineRet/Amount")), QStringLiteral("100.00000"));
    EXPECT_EQ(r.count(QStringLiteral("InvoiceRet/InvoiceLineRet/RatePercent")), 0);
    const std::vector<Line> stored = lines(QStringLiteral("WHERE t.ZVIEW = 4"));
    // At least the receivable and the income side; further lines are allowed, and expectSoundBooks
    // checks that they balance.
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(stored[0].name, QStringLiteral("Harbour Cafe"));
    EXPECT_EQ(stored[0].account, QStringLiteral("Accounts Receivable"));
    EXPECT_DOUBLE_EQ(stored[0].amount, 100);
    expectSoundBooks();
}

TEST_F(TFXMLInvoices, AddressesRatesAndRefusals) {
    Response r = one(invoice(
        QStringLiteral(
            "<BillAddress><Addr1>Cafe</Addr1><Addr2>1 Quay</Addr2><City>Port Town</City><State>CA</State>"
            "<PostalCode>94110</PostalCode><Country>USA</Country></BillAddress>"
            "<ShipAddress><Addr1>a</Addr1><Addr2>b</Addr2><Addr3>c</Addr3><Addr4>d</Addr4><Addr5>e</Addr5>"
            "<City>Ignored</City></ShipAddress>") +
        line("Design", QStringLiteral("<Quantity>1</Quantity>")) +
        line("Prints", QStringLiteral("<RatePercent>10</RatePercent>"))));
    ASSERT_EQ(r.code(), QStringLiteral("0")) << last.toStdString();
    // City, state and postal code were sent as separate elements and are joined into the first
    // free line after the two given ones. The country takes the next line, which leaves Addr5
    // absent.
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/BillAddress/Addr3")), QStringLiteral("Port Town, CA 94110"));
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/BillAddress/Addr4")), QStringLiteral("USA"));
    EXPECT_EQ(r.count(QStringLiteral("InvoiceRet/BillAddress/Addr5")), 0);
    // Five address lines already fill the address, so the City sent with them has no line left and
    // does not displace one.
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/ShipAddress/Addr5")), QStringLiteral("e"));
    // One line is priced by amount and the other by percentage, and each answers only its own
    // kind: two lines, one Rate and one RatePercent.
    EXPECT_EQ(r.count(QStringLiteral("InvoiceRet/InvoiceLineRet/RatePercent")), 1) << last.toStdString();
    EXPECT_EQ(r.count(QStringLiteral("InvoiceRet/InvoiceLineRet/Rate")), 1);
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/InvoiceLineRet/RatePercent")), QStringLiteral("10.00000"));
    // Taken after the one invoice that succeeds; the requests from here on must leave the number
    // unchanged.
    const int invoices = count("SELECT count(*) FROM ZMASTERS");
    // A bad second item stores no invoice; under stopOnError the request after it is not processed.
    const std::vector<Response> stopped =
        run(invoice(line("Design", QStringLiteral("<Quantity>1</Quantity>")) +
                    line("Nothing", QStringLiteral("<Quantity>1</Quantity>"))) +
                invoice(line("Design", QString())),
            QStringLiteral("stopOnError"));
    // The skipped request gets a response of its own with 3231, so the answers still match the
    // requests one to one.
    ASSERT_EQ(stopped.size(), 2u);
    EXPECT_EQ(stopped[0].code(), QStringLiteral("3120"));
    EXPECT_EQ(stopped[1].code(), QStringLiteral("3231"));
    EXPECT_EQ(one(invoice(line("Design", QStringLiteral("<Quantity>many</Quantity>")))).code(),
              QStringLiteral("3060"));
    EXPECT_EQ(one(invoice(QStringLiteral("<TermsRef><FullName>Net 99</FullName></TermsRef>"))).code(),
              QStringLiteral("3120"));
    EXPECT_EQ(one(invoice(QStringLiteral("<SalesRepRef><FullName>ZZ</FullName></SalesRepRef>"))).code(),
              QStringLiteral("3120"));
    // With sales tax on and no tax item the form's own validation refuses, and says why.
    PrefGetPref()->setSalesTaxEnabled(true);
    const Response taxless = one(invoice(line("Design", QString())));
    EXPECT_EQ(taxless.code(), QStringLiteral("3210"));
    EXPECT_TRUE(
        taxless.attributes.at(QStringLiteral("statusMessage")).contains(QStringLiteral("sales tax item")))
        << last.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM ZMASTERS"), invoices);
    // The refusal's warning was never shown: while a request runs every dialog answers as cancelled.
    EXPECT_TRUE(alerts.shown.empty());
    expectSoundBooks();
}

// A date on or before the closing date is refused as the recording refuses it, without asking for the
// password; an account's opening balance that cannot be recorded leaves no account behind.
TEST_F(TFXMLInvoices, ClosedPeriodsRefuseWithoutAskingForThePassword) {
    ASSERT_TRUE(UsersMgr::sharedInstance().setClosingDate(QDate(2020, 12, 31), QStringLiteral("secret")));
    const int accounts = count("SELECT count(*) FROM ZACCOUNTS");
    // The account itself is acceptable; it is the balance dated before the closing date that
    // fails, so the new account has to be withdrawn again.
    const Response opening = one(accountAdd(
        QStringLiteral("Petty Cash"), QStringLiteral("Bank"),
        QStringLiteral("<OpenBalance>500</OpenBalance><OpenBalanceDate>2011-01-31</OpenBalanceDate>")));
    EXPECT_EQ(opening.code(), QStringLiteral("1000")) << last.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM ZACCOUNTS"), accounts);
    const Response closed = one(invoice(QStringLiteral("<TxnDate>2011-01-31</TxnDate>") +
                                        line("Design", QStringLiteral("<Quantity>1</Quantity>"))));
    EXPECT_EQ(closed.code(), QStringLiteral("3210")) << last.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM ZMASTERS"), 0);
    // Password prompts are held back only while a request runs; a flag left on would also silence
    // them for the user's own work.
    EXPECT_FALSE(UsersMgr::sharedInstance().passwordPromptsSuppressed());
    EXPECT_TRUE(alerts.shown.empty());
    // After the closing date both go through.
    EXPECT_EQ(one(invoice(QStringLiteral("<TxnDate>2021-01-04</TxnDate>") +
                          line("Design", QStringLiteral("<Quantity>1</Quantity>"))))
                  .code(),
              QStringLiteral("0"));
}

// A group line answers its member lines inside it, with the group's total in five decimals.
TEST_F(TFXMLInvoices, AGroupAnswersItsLinesAndTotal) {
    Item group;
    group.name = QStringLiteral("Bundle");
    group.desc = QStringLiteral("The bundle");
    group.type = kItemTypeGroup;
    group.isGroup = true;
    group.printSubs = false;
    // Has to match the number of entries filled in below. The bundle holds one Design and two
    // Prints.
    group.subCount = 2;
    group.subItems[0] = design;
    group.groupQty[0] = QntyCreate(kBalPositive, 1, 0, false);
    group.subItems[1] = prints;
    group.groupQty[1] = QntyCreate(kBalPositive, 2, 0, false);
    ASSERT_GT(write(gpItemList(), 0, group), 0);
    const Response r = one(
        invoice(QStringLiteral("<InvoiceLineGroupAdd><ItemGroupRef><FullName>Bundle</FullName></ItemGroupRef>"
                               "<Quantity>1</Quantity></InvoiceLineGroupAdd>") +
                line("Prints", QStringLiteral("<Quantity>3</Quantity>"))));
    ASSERT_EQ(r.code(), QStringLiteral("0")) << last.toStdString();
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/InvoiceLineGroupRet/ItemGroupRef/FullName")),
              QStringLiteral("Bundle"));
    // The member lines are nested inside the group's response, hence the longer path.
    EXPECT_EQ(r.count(QStringLiteral("InvoiceRet/InvoiceLineGroupRet/InvoiceLineRet/ItemRef/FullName")), 2)
        << last.toStdString();
    // 1 × 50.00 + 2 × 2.50 = 55.00.
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/InvoiceLineGroupRet/TotalAmount")),
              QStringLiteral("55.00000"));
    // This path does not reach into the group, so it finds the separate Prints line with quantity
    // 3 and not a member line.
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/InvoiceLineRet/Quantity")), QStringLiteral("3.00000"));
    // The group's 55.00 plus 3 × 2.50 for the separate line.
    EXPECT_EQ(r.value(QStringLiteral("InvoiceRet/Subtotal")), QStringLiteral("62.50000"));
    expectSoundBooks();
}

// Each request asks the user's rights first: without them it answers the access error and changes nothing.
TEST_F(TFXMLInvoices, RequestsWithoutTheUsersRightsAreRefused) {
    UsersMgr& users = UsersMgr::sharedInstance();
    // UsersMgr is a shared instance, so the table must be put back for whatever runs after these
    // requests.
    const RightsTable saved = users.rightsTable();
    // The role keeps a single grant for reports, so that it exists but covers none of the requests
    // below.
    RoleRights none;
    none.grants.insert({int(RightArea::Report), 1});
    RightsTable table;
    table.setRole(kAdminRoleType, none);
    users.setRightsTable(table);
    const int names = count("SELECT count(*) FROM ZNAMES");
    const int accounts = count("SELECT count(*) FROM ZACCOUNTS");
    // Both adding and querying are tried, for accounts and customers, along with an invoice that
    // would succeed with the normal rights.
    for (const QString& request :
         {accountAdd(QStringLiteral("Checking"), QStringLiteral("Bank")), QStringLiteral("<AccountQueryRq/>"),
          customerAdd(QStringLiteral("Dock Co")), QStringLiteral("<CustomerQueryRq/>"),
          invoice(line("Design", QStringLiteral("<Quantity>2</Quantity>")))}) {
        const Response r = one(request);
        EXPECT_EQ(r.code(), QStringLiteral("1")) << last.toStdString();
        EXPECT_EQ(r.attributes.at(QStringLiteral("statusMessage")),
                  QStringLiteral("An Unknown error occurred"));
    }
    // The checks in the loop do not return on failure, so this line is reached even when one of
    // them fails.
    users.setRightsTable(saved);
    EXPECT_EQ(count("SELECT count(*) FROM ZNAMES"), names);
    EXPECT_EQ(count("SELECT count(*) FROM ZACCOUNTS"), accounts);
    EXPECT_EQ(count("SELECT count(*) FROM ZMASTERS"), 0);
}

namespace {

// Runs the event loop until the condition holds or the time is up.
bool spinUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the first turn, so one that already holds costs no waiting.
    while (!done() && clock.elapsed() < ms) {
        turn();
        // A short pause keeps the loop from using a full processor core while another process does
        // its work.
        QThread::msleep(2);
    }
    // The condition is evaluated once more, so it has to tolerate being called again after it has
    // held; the one in callLink does, because it keeps its answer.
    return done();
}

// One call over the link as another program makes it; the answer frame, none when the link dropped.
std::optional<locallink::Frame> callLink(QLocalSocket& socket, const QByteArray& selector,
                                         const QVariantList& args) {
    locallink::Frame call;
    // The number is fixed and not compared with the answer's, which is enough because one call at
    // a time is made on the socket.
    call.callId = 9;
    call.selector = selector;
    call.payload = locallink::EncodeValues(args);
    socket.write(locallink::EncodeFrame(call));
    // Lives outside the condition because a frame may arrive in pieces over several turns of the
    // loop.
    QByteArray buffer;
    std::optional<locallink::Frame> answer;
    // The link being called runs in this same process, so a blocking wait on the socket would keep
    // it from answering; the event loop has to run for both ends.
    spinUntil([&] {
        buffer += socket.readAll();
        locallink::Frame frame;
        if (locallink::TakeFrame(buffer, &frame) == locallink::Take::Got)
            answer = frame;
        // A dropped connection ends the wait early. Data is read before the state is checked, so
        // an answer that arrived just before the drop is still returned.
        return answer.has_value() || socket.state() != QLocalSocket::ConnectedState;
    });
    return answer;
}

} // namespace

TEST_F(TFXMLCompany, ProgramsOfTheUserRunRequestSetsOverTheSocketWhileTheCompanyIsOpen) {
    tfxml::TFMacSDK* link = tfxml::CurrentDeveloperLink();
    ASSERT_TRUE(link && link->isListening());
    // Kept as a copy, since it is needed at the end when the link no longer exists.
    const QString path = link->socketPath();
    EXPECT_EQ(QFileInfo(path).fileName(), tfxml::developerLinkName());
    EXPECT_TRUE(path.startsWith(runtime.path()));

    // The client program with a request file.
    QFile file(dir.filePath(QStringLiteral("request.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(set(accountAdd(QStringLiteral("Petty Cash"), QStringLiteral("Bank"),
                              QStringLiteral("<OpenBalance>500</OpenBalance>")))
                   .toUtf8());
    file.close();
    QProcess client;
    client.start(QStringLiteral(TF_TFXML_SEND), {file.fileName()});
    // The client is a separate process, but its request is served by this one. Waiting with
    // waitForFinished would stop the event loop, and both sides would wait for each other.
    ASSERT_TRUE(spinUntil([&] { return client.state() == QProcess::NotRunning; }));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(client.readAllStandardOutput());
    QString why;
    EXPECT_TRUE(validates(out, &why)) << why.toStdString();
    const std::vector<Response> answered = parse(out);
    ASSERT_EQ(answered.size(), 1u) << out.toStdString();
    EXPECT_EQ(answered[0].code(), QStringLiteral("0"));
    EXPECT_EQ(count("SELECT count(*) FROM ZACCOUNTS WHERE ZNAME = 'Petty Cash'"), 1);

    QLocalSocket socket;
    socket.connectToServer(path);
    ASSERT_TRUE(spinUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
    std::optional<locallink::Frame> answer = callLink(socket, tfxml::kDeveloperLinkSelectorInfo, {});
    ASSERT_TRUE(answer);
    // An undecodable payload becomes an empty map, so the uuid comparison fails in an orderly way.
    const QVariantMap info =
        locallink::DecodeValues(answer->payload).value_or(QVariantList{QVariant()}).value(0).toMap();
    EXPECT_EQ(info.value(QStringLiteral("uuid")).toString(),
              TFCompanyFileDoc::currentCompanyDoc()->companyUUID());
    answer = callLink(socket, tfxml::kDeveloperLinkSelectorProcess, {QStringLiteral("<TFXML/>")});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, locallink::FrameKind::Reply);
    // The fallback list has one element, so a payload that cannot be decoded fails this check
    // instead of passing as empty.
    EXPECT_TRUE(locallink::DecodeValues(answer->payload).value_or(QVariantList{1}).isEmpty());
    answer = callLink(socket, "deleteEverything:", {});
    ASSERT_TRUE(answer);
    // An unknown selector is answered with an error frame, and the connection stays usable: the
    // next call goes over the same socket.
    EXPECT_EQ(answer->kind, locallink::FrameKind::Error);
    answer = callLink(socket, tfxml::kDeveloperLinkSelectorExecute,
                      {QStringLiteral("<!DOCTYPE x [<!ENTITY e \"e\">]><TFXML/>")});
    ASSERT_TRUE(answer);
    // A document type declaration is refused before any request runs, and the refusal comes back
    // as a text value.
    EXPECT_TRUE(locallink::DecodeValues(answer->payload)
                    ->value(0)
                    .toString()
                    .startsWith(QStringLiteral("fail:error = ")));

    // A frame over the size cap drops the connection and runs nothing.
    const int accounts = count("SELECT count(*) FROM ZACCOUNTS");
    // Starts as a valid frame with an empty payload; only its length field is then overwritten, so
    // nothing else about the frame gives cause for refusal.
    QByteArray oversized = locallink::EncodeFrame(
        {locallink::FrameKind::Call, 10, tfxml::kDeveloperLinkSelectorExecute, QByteArray()});
    // The smallest length over the limit. The payload is never sent, so the link has to decide
    // from the announced length alone.
    const quint32 tooLong = locallink::kMaxPayloadBytes + 1;
    // Writes the length into bytes 12 to 15, highest byte first: the shifts are 24, 16, 8 and 0,
    // so 0x01020304 would become 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        oversized[12 + i] = char((tooLong >> (8 * (3 - i))) & 0xFF);
    socket.write(oversized);
    EXPECT_TRUE(spinUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(count("SELECT count(*) FROM ZACCOUNTS"), accounts);

    // Closing the company removes the socket.
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    EXPECT_EQ(tfxml::CurrentDeveloperLink(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Runs the same set-up with the runtime folder opened to the group, to show that the link then
// does not start.
class TFXMLOpenFolder : public TFXMLCompany {
protected:
    // Done in the constructor because SetUp reads the flag when it prepares the folder.
    TFXMLOpenFolder() { groupOpenLinkFolder = true; }
};

TEST_F(TFXMLOpenFolder, ASocketFolderOpenToTheGroupIsRefused) {
    // The company itself must open as usual; only the link is missing.
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(tfxml::CurrentDeveloperLink(), nullptr);
    // Sockets are listed under QDir::System, not under plain files; without that flag a leftover
    // socket would go unnoticed.
    EXPECT_TRUE(QDir(locallink::RuntimeFolder()).entryList(QDir::System | QDir::Files).isEmpty());
}
