/*
 * Writes SQLite test databases with the tables and contents they have at a chosen schema version.
 * write() takes a Layout from layoutAt(), which reads the version 60 tables out of a script run in
 * memory and replays changesOf() for the numbers from 61 up; it creates the tables from that
 * Layout and fills them from rowsAt(). The rows name old and new columns side by side, and
 * insertRows() keeps those the Layout has. A new version may therefore need an edit in two places:
 * its columns in changesOf() and its changed values in rowsAt(). Steps must run in ascending
 * order, as later ones touch what earlier ones made.
 */
#include "support/SchemaFixture.h"

#include "dict/PrefRecords.h"
#include "dict/gen/PrefsLayouts.h"
#include "records/BLOB.h"
#include "records/ByteOrder.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace schemafixture {

namespace {

// Decodes one character per byte, so a UTF-8 literal with characters outside ASCII would come out
// garbled.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

// Column names such as desc are SQL keywords and parse only in quotes. The name itself must not
// contain a double quote, as none is doubled here.
QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// ---- Layout changes, as the versions made them

struct Changes {
    // A reference: the steps edit the caller's Layout in place, and it must outlive this object.
    Layout& l;
    // operator[] makes an empty entry for an unknown table but does not put it in l.order, the
    // list write() creates tables from. A table therefore has to come from baseline() or create()
    // before a step touches it.
    std::vector<Column>& t(const char* table) { return l.tables[s(table)]; }
    // Gives end() for a missing column. add() can live with that and appends; drop(), rename() and
    // a write through the iterator need the column to exist. The iterator holds only until the
    // next insert or erase on the same table.
    std::vector<Column>::iterator find(const char* table, const QString& column) {
        auto& cols = t(table);
        return std::find_if(cols.begin(), cols.end(), [&](const Column& c) { return c.name == column; });
    }
    // A table that already exists keeps its place in the order and has its columns replaced, as
    // versions 63 and 65 do with formTemplate.
    void create(const char* table, std::vector<Column> columns) {
        if (!l.tables.count(s(table)))
            l.order << s(table);
        l.tables[s(table)] = std::move(columns);
    }
    void add(const char* table, const char* column, const char* traits, const char* before = nullptr) {
        auto& cols = t(table);
        auto at = before ? find(table, s(before)) : cols.end();
        cols.insert(at, Column{s(column), s(traits)});
    }
    void drop(const char* table, const char* column) { t(table).erase(find(table, s(column))); }
    void rename(const char* table, const QString& from, const QString& to) { find(table, from)->name = to; }
    // The fields of the packed column become integer columns at the end; the packed one goes.
    void split(const char* table, std::initializer_list<const char*> fields) {
        for (const char* f : fields)
            add(table, f, "INTEGER");
        drop(table, "bits");
    }
};

// Versions 61 and 63 share the long form with its 32 integer columns and differ in the key
// declaration and one extra column; 65 has a short form of its own.
std::vector<Column> formTemplateLayout(int version) {
    const char* key = version == 61 ? "INTEGER PRIMARY KEY" : "INTEGER NOT NULL PRIMARY KEY";
    if (version == 65)
        return {{s("recNum"), s(key)},        {s("templateType"), s("TEXT")}, {s("templateName"), s("TEXT")},
                {s("xmlData"), s("TEXT")},    {s("PDFImage"), s("TEXT")},     {s("locked"), s("INTEGER")},
                {s("useCount"), s("INTEGER")}};
    std::vector<Column> c = {{s("recNum"), s(key)},
                             {s("templateType"), s("TEXT")},
                             {s("templateName"), s("TEXT")},
                             {s("xmlData"), s("TEXT")},
                             {s("printResource"), s("TEXT")}};
    for (const char* name :
         {"locked", "inUse",       "defaultTitle", "date",     "invoiceNumber", "billTo",  "shipTo",
          "name",   "address",     "phone",        "fax",      "email",         "website", "poNum",
          "soNum",  "terms",       "dueDate",      "rep",      "shipDate",      "fob",     "projectJob",
          "other",  "serviceDate", "description",  "quantity", "rate",          "amount",  "other1",
          "other2", "color",       "material",     "message"}) {
        // item lands directly in front of description, so 63 has 38 columns where 61 has 37.
        if (version == 63 && std::strcmp(name, "description") == 0)
            c.push_back({s("item"), s("INTEGER")});
        c.push_back({s(name), s("INTEGER")});
    }
    return c;
}

// Applies the step of one version, on top of a Layout that already holds the steps before it.
// Numbers without a case, such as 64, 73 and 91, leave the columns alone but still count in
// rowsAt(), where stored values change at them.
void changesOf(int version, Changes& c) {
    switch (version) {
    case 61:
        c.create("formTemplate", formTemplateLayout(61));
        break;
    case 62:
        c.add("targs", "ISLCB", "BOOL");
        c.add("memTxnTargs", "ISLCB", "BOOL");
        break;
    case 63:
        c.create("formTemplate", formTemplateLayout(63));
        break;
    case 65:
        c.create("formTemplate", formTemplateLayout(65));
        break;
    case 66:
        c.add("masters", "templateRecNum", "INTEGER", "other1");
        break;
    case 67:
        // In the packed value, type takes bits 0 to 4 and special starts at bit 5, as rowsAt()
        // composes it.
        c.split("accounts", {"type", "special", "subLevel", "isReimb", "isOneLine", "deleted"});
        break;
    case 68:
        c.split("classes", {"subLevel", "deleted"});
        break;
    case 72:
        c.add("memTxnMasters", "templateRecNum", "INTEGER");
        break;
    case 74:
        // desc is placed by its neighbour desc1, which is itself dropped below. The adds must come
        // first: with desc1 gone, add() would find no anchor and put desc at the end of the table.
        // The same holds for purchaseDesc.
        c.add("items", "desc", "TEXT", "desc1");
        c.add("items", "purchaseDesc", "TEXT", "purchaseDesc1");
        for (const char* gone :
             {"desc0", "desc1", "desc2", "purchaseDesc0", "purchaseDesc1", "purchaseDesc2"})
            c.drop("items", gone);
        break;
    case 75:
        for (const char* t : {"targs", "memTxnTargs", "masters", "memTxnMasters"})
            c.add(t, "toEmail", "BOOL");
        break;
    case 76:
        c.add("iCalSettings", "startDate", "TEXT");
        break;
    case 77: {
        c.add("accounts", "fiSettingsRecNum", "INTEGER");
        std::vector<Column> settings;
        for (const char* n :
             {"accountUserID", "bankOrg", "bankFID", "bankBID", "bankDCURL", "bankAccountInfoURL",
              "myLastUUID", "bankRouting", "bankAccountNum", "accountType"})
            settings.push_back({s(n), s("TEXT")});
        // recNum comes last here, not first as in formTemplate. Versions 82, 83 and 86 use it as
        // their anchor, so their columns land near the end, just in front of it.
        settings.push_back({s("recNum"), s("INTEGER PRIMARY KEY")});
        c.create("fiAccountSettings", settings);
        break;
    }
    case 79:
        c.add("fiAccountSettings", "myLastConnectDate", "TEXT", "bankRouting");
        break;
    case 82:
        c.add("fiAccountSettings", "accessKey", "TEXT", "recNum");
        break;
    case 83:
        // accessKey exists in version 82 alone; from 83 on clientUID stands in its place before
        // recNum.
        c.drop("fiAccountSettings", "accessKey");
        c.add("fiAccountSettings", "clientUID", "TEXT", "recNum");
        break;
    case 84:
        for (const char* t : {"targs", "memTxnTargs", "masters", "memTxnMasters"})
            c.add(t, "isActive", "BOOL");
        break;
    case 85:
        for (const char* t : {"targs", "memTxnTargs"}) {
            c.add(t, "documentNum", "INTEGER", "document");
            // find() has to run after the insert, because inserting can move the columns and leave
            // an earlier iterator dangling.
            c.find(t, s("document"))->traits = s("TEXT");
        }
        // The opposite direction from the two tables above. rowsAt() has no auditTargets rows, so
        // only the declared type differs.
        c.find("auditTargets", s("document"))->traits = s("INTEGER");
        break;
    case 86:
        c.add("fiAccountSettings", "pinChangeAllowed", "TEXT", "recNum");
        break;
    case 88:
        c.drop("formTemplate", "locked");
        c.drop("formTemplate", "useCount");
        break;
    case 89:
        c.add("names", "shouldSync", "BOOL");
        break;
    case 90:
        c.add("masters", "doNotMatch", "BOOL");
        c.add("masters", "doNotMatch2", "BOOL");
        for (const char* n : {"fiAccountType2", "fiAccountNumber2", "fiBID2", "fiTID2"})
            c.add("masters", n, "TEXT");
        break;
    case 92:
        // Each table listed must still have updateCount here, since drop() erases what find()
        // returns without a check. rowsAt() goes on supplying the value for some of them, and
        // insertRows() leaves it out from this version on.
        for (const char* t : {"accounts", "classes", "companySettings", "customStyles", "customerTypes",
                              "items", "jobTypes", "masters", "memRpts", "memTrans", "memTxnMasters", "memos",
                              "names", "payMethods", "paymentTerms", "shipTypes", "toDos", "vendorTypes"})
            c.drop(t, "updateCount");
        break;
    case 199:
        // Six renames, for example localTaxPayItems0_tfEmp_payItem to localTaxPayItems0_payItem.
        for (const char* n : {"0", "1"})
            for (const char* f : {"payItem", "amount", "limit"})
                c.rename("employees", QStringLiteral("localTaxPayItems%1_tfEmp_%2").arg(s(n), s(f)),
                         QStringLiteral("localTaxPayItems%1_%2").arg(s(n), s(f)));
        // accounts and classes get their deleted column from the splits of 67 and 68, so this step
        // relies on those. The tables split below get tfdeleted straight from their packed column.
        for (const char* t : {"accounts", "classes", "customerTypes", "customStyles", "items", "jobTypes",
                              "memRpts", "names", "vendorTypes", "attributeDefs", "salesTaxCodes"})
            c.rename(t, s("deleted"), s("tfdeleted"));
        c.rename("salesTaxCodes", s("description"), s("tfdescription"));
        c.split("memos", {"tfdeleted"});
        c.split("memTrans", {"subLevel", "isGroup", "enterType", "tfdeleted"});
        c.split("paymentTerms", {"termsType", "tfdeleted"});
        c.split("payMethods", {"tfdeleted"});
        c.split("shipTypes", {"tfdeleted"});
        c.split("toDos", {"tfdeleted", "isDone"});
        // The payItems row in rowsAt() shows two positions in the packed value: with bits 1 and 29
        // set (536870914), taxEffects is 1 and tfdeleted is 1, while adjustGross is 0.
        c.split("payItems", {"adjustGross", "taxEffects", "basedOnQuantity", "FUTA_credit", "limitIsAnnual",
                             "special", "isEmployeeRec", "isStateRec", "paidByCompany", "paidByEmployee",
                             "isLocalTax", "tfdeleted"});
        c.rename("customFieldsDicts", s("hdr_dictVersion"), s("dictVersion"));
        c.rename("customFieldsDicts", s("hdr_numEntries"), s("numEntries"));
        c.rename("salesTaxCodes", s("isHidden"), s("hidden"));
        c.add("names", "notePad", "INTEGER");
        c.add("notePads", "name", "INTEGER");
        break;
    default:
        break;
    }
}

// ---- The baseline

bool sqlOk(sqlite3* db, const QString& text, QString* error) {
    // SQLite allocates the message on failure and leaves it to the caller to release with
    // sqlite3_free, which accepts null. error may be null as well; otherwise it gets the message
    // and the first 200 characters of the SQL, so a long script is not copied whole.
    char* message = nullptr;
    if (sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : "?") + QStringLiteral(" in ") + text.left(200);
    sqlite3_free(message);
    return false;
}

// TF_SCHEMA60_SQL must expand to a string literal, as QStringLiteral builds its data at compile
// time. A file that cannot be opened gives an empty string.
QString baselineScript() {
    QFile file(QStringLiteral(TF_SCHEMA60_SQL));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Lets SQLite parse the script and reads the result back, so the Layout holds column names,
// declared types and the NOT NULL and PRIMARY KEY marks. Defaults, indexes and other constraints
// in the script are not carried over. A script that fails to run gives an empty Layout.
Layout baseline() {
    Layout l;
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // Closes the database on either return. sqlite3_close refuses while a statement is open, so
    // the statements below must be finalized before the function ends.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> owned(db, sqlite3_close);
    if (!sqlOk(db, baselineScript(), nullptr))
        return l;
    sqlite3_stmt* tables = nullptr;
    // rowid order is the order of creation, which l.order keeps for write().
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid", -1, &tables,
                       nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const QString table =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
        l.order << table;
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)", -1, &info,
                           nullptr);
        // toUtf8() makes a temporary that is gone after this call, so SQLite has to take its own
        // copy (SQLITE_TRANSIENT).
        sqlite3_bind_text(info, 1, table.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        auto& cols = l.tables[table];
        while (sqlite3_step(info) == SQLITE_ROW) {
            QString traits = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
            if (sqlite3_column_int(info, 2))
                traits += QStringLiteral(" NOT NULL");
            // pk is nonzero for a key column. Coming after NOT NULL, the mark gives "INTEGER NOT
            // NULL PRIMARY KEY", the same wording as in formTemplateLayout(). It is written per
            // column, which suits tables with a single key column.
            if (sqlite3_column_int(info, 3))
                traits += QStringLiteral(" PRIMARY KEY");
            cols.push_back(
                {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))), traits});
        }
        sqlite3_finalize(info);
    }
    sqlite3_finalize(tables);
    return l;
}

// ---- Rows

using Row = std::vector<std::pair<QString, QVariant>>;
struct TableRows {
    QString table;
    std::vector<Row> rows;
};

// A binary value as the version stores it: the encoded form, with its order letter once files had one.
QByteArray stored(const BLOB& value, bool tagged) {
    // The encoded form starts with the order letter. mid(1) drops it, so an untagged value does
    // not say which byte order it is in and its reader has to know.
    QByteArray encoded = value.encodedBytes();
    encoded.chop(1); // the terminating 0
    return tagged ? encoded : encoded.mid(1);
}

// Turns a record in memory into its disk form: a zeroed buffer of the layout's disk size is filled
// with the numbers converted from host order to the wanted one. The same order goes to the BLOB,
// so its letter and its bytes agree. The layout is taken over and freed on return.
template <class Record>
BLOB preferenceValue(std::unique_ptr<DataDictInfo> layout, const Record& record, int32_t order) {
    QByteArray bytes(layout->diskSize(), '\0');
    layout->MemToDisk(kHostByteOrder, order,
                      std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size())),
                      &record, 0, -1, nullptr);
    return BLOB(order, bytes);
}

// Clears the field, then copies at most size - 1 bytes, so the text always ends in a zero byte. A
// longer text is cut, possibly in the middle of a UTF-8 character. size must be at least 1, or
// size - 1 wraps around.
void copyText(void* field, size_t size, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::memset(field, 0, size);
    std::memcpy(field, bytes.constData(), std::min(size - 1, size_t(bytes.size())));
}

std::vector<std::pair<int, BLOB>> preferences(const Options& o) {
    // Before 64 a stored value carries no order letter, so the little-endian option counts from 64
    // up and older versions get big-endian whatever it says.
    const int32_t order = o.littleEndianPreferences && o.version >= 64 ? kByteOrderLittle : kByteOrderBig;
    auto general = std::make_unique<Pref1DiskType40>();
    general->fiscalBegin = kGeneralFiscalBegin;
    copyText(general->ownerPswd, sizeof general->ownerPswd, o.ownerPassword);
    auto reports = std::make_unique<Pref2DiskType40>();
    reports->defaultRptFormat.numFormat = kReportsNumFormat;
    auto payroll = std::make_unique<Pref3DiskType40>();
    payroll->payrollAccnt = kPayrollAccnt;
    copyText(payroll->payRollPswd, sizeof payroll->payRollPswd, o.payrollPassword);
    TEJDiskType40 time{};
    time.firstDayOfWorkWeek = kTimeFirstDayOfWeek;
    // The first numbers are the recNum keys in the blobs table. The report preferences come from
    // the same record in memory with either dictionary; just the disk form differs.
    return {{3, preferenceValue(Pref1DiskType40_DD(), *general, order)},
            {4, preferenceValue(o.olderReportPreferences ? Pref2DiskTypeOld40_DD() : Pref2DiskType40_DD(),
                                *reports, order)},
            {7, preferenceValue(Pref3DiskType40_DD(), *payroll, order)},
            {9, preferenceValue(TEJDiskType40_DD(), time, order)}};
}

// Line texts and their numbers: what docNum makes of them.
const std::pair<const char*, int> kDocuments[] = {{"INV-0042", 42}, {"", 0}, {"2011-0007", 7}, {"12A", 12}};

// The contents for one version. v is tested wherever a version changes a value or a key rather
// than a column, so the same logical row can have another recNum or content from one version to
// the next.
std::vector<TableRows> rowsAt(const Options& o) {
    // A file without a history has the contents of version 60.
    const int v = o.version == kNoHistory ? 60 : o.version;
    const bool tagged = v >= 64;
    const auto blob = [&](const QByteArray& bytes) { return stored(BLOB(kByteOrderBig, bytes), tagged); };
    const auto flag = [](bool on) { return on ? 1 : 0; };
    std::vector<TableRows> out;

    // Accounts: a bank account, receivables, income, and one whose packed bits are 0x1F5.
    struct Account {
        int recNum;
        const char* name;
        int type;
        int special;
        const char* balance;
    };
    // The balances must match the fixed transaction lines further down: Checking gets 100.00 +
    // 5.00, Sales -100.00 - 5.00, and the receivables 100.00 - 100.00. accounts() repeats these
    // numbers and names.
    const Account accounts[] = {{1, "Checking", 0, 0, "105.00"},
                                {2, "Accounts Receivable", 1, 0, "0.00"},
                                {3, "Sales", 10, 0, "-105.00"},
                                {9, "Suspense", 21, 15, "0.00"}};
    TableRows a{s("accounts"), {}};
    for (const Account& x : accounts) {
        // type fills the low five bits, so it must stay below 32, and special follows from bit 5.
        // Suspense gives 21 | (15 << 5) = 21 + 480 = 501, which is 0x1F5. From 67 on the separate
        // columns carry the same two numbers.
        const int bits = x.type | (x.special << 5);
        a.rows.push_back({{s("recNum"), x.recNum},
                          {s("name"), s(x.name)},
                          {s("endingBal"), s(x.balance)},
                          {s("bits"), bits},
                          {s("type"), x.type},
                          {s("special"), x.special},
                          {s("subLevel"), 0},
                          {s("isReimb"), 0},
                          {s("isOneLine"), 0},
                          {s("deleted"), 0},
                          {s("tfdeleted"), 0},
                          {s("updateCount"), 1}});
    }
    out.push_back(a);

    TableRows items{s("items"), {}};
    // The lines are joined with newlines and empty ones at the end leave no trace: a, b and c
    // become three lines in desc, while p with two empty lines stays p. postAccnt 3 is the Sales
    // account.
    items.rows.push_back({{s("recNum"), 1},
                          {s("name"), s("Widget")},
                          {s("type"), 1},
                          {s("desc0"), s("a")},
                          {s("desc1"), s("b")},
                          {s("desc2"), s("c")},
                          {s("desc"), s("a\nb\nc")},
                          {s("purchaseDesc0"), s("p")},
                          {s("purchaseDesc1"), s("")},
                          {s("purchaseDesc2"), s("")},
                          {s("purchaseDesc"), s("p")},
                          {s("postAccnt"), 3},
                          {s("deleted"), 0},
                          {s("tfdeleted"), 0}});
    out.push_back(items);

    TableRows names{s("names"), {}};
    // No step drops the UUID columns; from 89 on they hold empty text instead.
    const auto uuid = [v](const char* u) { return v >= 89 ? s("") : s(u); };
    // Names 1 and 2 are present whatever the options say. extraNames adds numbers from 3 up, which
    // the extra transactions refer to.
    for (int n = 1; n <= 2 + o.extraNames; ++n)
        names.rows.push_back({{s("recNum"), n},
                              {s("name"), n == 1   ? s("Acme")
                                          : n == 2 ? s("Supplier")
                                                   : QStringLiteral("Name %1").arg(n)},
                              {s("type"), n == 2 ? 1 : 0},
                              {s("deleted"), 0},
                              {s("tfdeleted"), 0},
                              {s("nameUUID"), uuid("u1")},
                              {s("emailUUID"), uuid("u2")},
                              {s("groupUUID"), uuid("u3")},
                              {s("mainPhoneUUID"), uuid("u4")},
                              {s("addressUUID0"), uuid("u5")},
                              {s("addressUUID1"), uuid("u6")},
                              {s("shouldSync"), 0},
                              {s("notePad"), n}});
    out.push_back(names);

    // Transactions: an invoice, its payment, and a header numbered above the limit with a link to it,
    // which the repair of version 91 renumbers after the highest valid number (line 6).
    const int high = v >= 91 ? 7 : 60000001;
    TableRows masters{s("masters"), {}}, targs{s("targs"), {}}, links{s("links"), {}};
    struct Line {
        int recNum, master, accnt, next;
        const char* amount;
        int document;
    };
    // The two lines of a header add up to zero. A changed amount here also changes an endingBal in
    // the accounts above.
    const Line lines[] = {{1, 1, 2, 2, "100.00", 0},  {2, 1, 3, 0, "-100.00", 1},
                          {3, 2, 1, 4, "100.00", 3},  {4, 2, 2, 0, "-100.00", 1},
                          {5, high, 1, 6, "5.00", 2}, {6, high, 3, 0, "-5.00", 1}};
    const int headers[] = {1, 2, high};
    for (int h : headers) {
        // Header 1 carries the mark in both forms: before 90 as the text DoNotMatch in
        // fiAccountType, from 90 on as 1 in the doNotMatch column with the text emptied.
        const bool doNotMatch = h == 1;
        masters.rows.push_back({{s("recNum"), h},
                                {s("transNum"), h == high ? 3 : h},
                                {s("date"), s("2009-02-15")},
                                {s("firstTarg"), h == 1   ? 1
                                                 : h == 2 ? 3
                                                          : 5},
                                {s("other1"), s("")},
                                {s("fiAccountType"), doNotMatch && v < 90 ? s("DoNotMatch") : s("")},
                                {s("doNotMatch"), flag(doNotMatch)},
                                {s("isActive"), 1},
                                {s("updateCount"), 0}});
    }
    for (const Line& l : lines)
        targs.rows.push_back({{s("recNum"), l.recNum},
                              {s("master"), l.master},
                              {s("thisTarg"), l.recNum},
                              {s("nextTarg"), l.next},
                              {s("accnt"), l.accnt},
                              {s("name"), 1},
                              {s("amount"), s(l.amount)},
                              {s("date"), s("2009-02-15")},
                              {s("document"), s(kDocuments[l.document].first)},
                              {s("documentNum"), kDocuments[l.document].second},
                              {s("isActive"), 1},
                              {s("view"), 1}});
    // The benchmark's transactions: two lines each, on the bank account and income.
    for (int t = 0; t < o.extraTransactions; ++t) {
        const int h = 1000 + t, first = 1000 + 2 * t;
        masters.rows.push_back({{s("recNum"), h},
                                {s("transNum"), h},
                                {s("date"), s("2009-03-01")},
                                {s("firstTarg"), first},
                                {s("isActive"), 1}});
        // The extra names are used in turn: with extraNames 2, t = 5 gives 3 + 5 % 2 = 4. Without
        // extra names the remainder would divide by zero, so name 1 is used.
        for (int k = 0; k < 2; ++k)
            targs.rows.push_back({{s("recNum"), first + k},
                                  {s("master"), h},
                                  {s("thisTarg"), first + k},
                                  {s("nextTarg"), k == 0 ? first + 1 : 0},
                                  {s("accnt"), k == 0 ? 1 : 3},
                                  {s("name"), o.extraNames ? 3 + t % o.extraNames : 1},
                                  {s("amount"), k == 0 ? s("12.50") : s("-12.50")},
                                  {s("date"), s("2009-03-01")},
                                  {s("document"), QStringLiteral("INV-%1").arg(t)},
                                  {s("documentNum"), t},
                                  {s("isActive"), 1},
                                  {s("view"), 1}});
    }
    links.rows.push_back({{s("recNum"), 1},
                          {s("mOne"), high},
                          {s("tOne"), 5},
                          {s("mTwo"), 1},
                          {s("tTwo"), 1},
                          {s("sibling"), 0},
                          {s("amount"), s("5")}});
    out.push_back(masters);
    out.push_back(targs);
    out.push_back(links);

    out.push_back({s("activities"), {{{s("recNum"), 1}, {s("notes"), s("call back")}}}});
    // Wages: bit 29 (deleted) and a tax effect.
    out.push_back({s("payItems"),
                   {{{s("recNum"), 1},
                     {s("name"), s("Wages")},
                     {s("bits"), (1 << 29) | (1 << 1)},
                     {s("taxEffects"), 1},
                     {s("tfdeleted"), 1},
                     {s("adjustGross"), 0}}}});
    TableRows windows{s("memorizedWindows"), {}};
    // The rows are numbered 1 to 3 before 199 and 2 to 4 from then on. The byte in the blob stays
    // w, so it tells which old row a new one corresponds to.
    for (int w = 1; w <= 3; ++w)
        windows.rows.push_back(
            {{s("recNum"), v >= 199 ? w + 1 : w}, {s("commandBlob"), blob(QByteArray(1, char(w)))}});
    out.push_back(windows);
    out.push_back({s("notePads"), {{{s("recNum"), 1}, {s("note"), s("note")}, {s("name"), 1}}}});
    // Row 0 has number 1 from 199 on.
    out.push_back({s("customFieldsDicts"),
                   {{{s("recNum"), v >= 199 ? 1 : 0}, {s("hdr_dictVersion"), 1}, {s("dictVersion"), 1}}}});
    TableRows ytd{s("payItemYTDBLOBs"), {}};
    // Rows 0 and 1 hold the bytes 1 and 2. From 199 on row 0 is absent and row 1 still holds 2, so
    // here the zero row goes away, where in customFieldsDicts it gets a new number.
    for (int r = v >= 199 ? 1 : 0; r <= 1; ++r)
        ytd.rows.push_back({{s("recNum"), r}, {s("blobData"), blob(QByteArray(1, char(r + 1)))}});
    out.push_back(ytd);
    // oneTimeMsgs has its order letter from 73 on, later than the other blobs, which have theirs
    // from 64.
    out.push_back({s("userPrefs"),
                   {{{s("recNum"), 1},
                     {s("userName"), s("admin")},
                     {s("oneTimeMsgs"), v >= 73 ? stored(BLOB(kByteOrderUnknown, "\x05\x06"), true)
                                                : stored(BLOB(kByteOrderUnknown, "\x05\x06"), false)}}}});
    // Only the first set of tax items is filled, under its old and its new column names; the
    // second stays NULL. nameRecNum 2 is Supplier.
    out.push_back({s("employees"),
                   {{{s("recNum"), 1},
                     {s("nameRecNum"), 2},
                     {s("localTaxPayItems0_tfEmp_payItem"), 1},
                     {s("localTaxPayItems0_payItem"), 1},
                     {s("localTaxPayItems0_tfEmp_amount"), s("1.5")},
                     {s("localTaxPayItems0_amount"), s("1.5")}}}});
    out.push_back({s("salesTaxCodes"),
                   {{{s("recNum"), 1},
                     {s("code"), s("Tax")},
                     {s("description"), s("Taxable")},
                     {s("tfdescription"), s("Taxable")},
                     {s("isHidden"), 0},
                     {s("hidden"), 0}}}});
    out.push_back(
        {s("itemToPayItems"),
         {{{s("recNum"), v >= 199 ? 2 : 1}, {s("serviceItemRecNum"), 1}, {s("relatedPayItem"), 1}}}});
    TableRows blobs{s("blobs"), {}};
    for (const auto& [recNum, value] : preferences(o))
        blobs.rows.push_back({{s("recNum"), recNum}, {s("blobData"), stored(value, tagged)}});
    out.push_back(blobs);
    // From 199 on the template keeps its row and number, but its xmlData is empty.
    if (v >= 61)
        out.push_back({s("formTemplate"),
                       {{{s("recNum"), 5},
                         {s("templateType"), s("1")},
                         {s("templateName"), s("Invoice")},
                         {s("xmlData"), v >= 199 ? s("") : s("<template/>")}}}});
    if (v >= 77) {
        TableRows fi{s("fiAccountSettings"), {}};
        // As in payItemYTDBLOBs, row 0 is there below 199 and absent from then on.
        for (int r = v >= 199 ? 1 : 0; r <= 1; ++r)
            fi.rows.push_back(
                {{s("recNum"), r}, {s("bankOrg"), s("Bank")}, {s("accountType"), s("CHECKING")}});
        out.push_back(fi);
    }
    return out;
}

// A table the Layout lacks counts as success, and a column it lacks is left out, so a misspelled
// name in rowsAt() raises no error. Columns that a row does not name stay NULL. Each row needs at
// least one column the Layout knows, because an INSERT with an empty column list does not parse.
bool insertRows(sqlite3* db, const Layout& layout, const TableRows& rows, QString* error) {
    if (!layout.tables.count(rows.table))
        return true;
    for (const Row& row : rows.rows) {
        QStringList columns, marks;
        std::vector<QVariant> values;
        for (const auto& [column, value] : row)
            if (layout.has(rows.table, column)) {
                columns << quoted(column);
                marks << QStringLiteral("?");
                values.push_back(value);
            }
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quoted(rows.table), columns.join(','), marks.join(','))
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            return false;
        }
        for (size_t i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            // SQLite counts parameters from 1. columns, marks and values grew together above, so
            // values[i] belongs to parameter i + 1.
            const int at = int(i + 1);
            // The type in the QVariant picks the storage: blob, text or, for the rest, a 64-bit
            // integer. A floating-point value would lose its fraction in the last branch, so
            // amounts have to be given as text.
            if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray b = v.toByteArray();
                sqlite3_bind_blob(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            } else if (v.typeId() == QMetaType::QString) {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, at, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, at, v.toLongLong());
            }
        }
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }
    return true;
}

} // namespace

bool Layout::has(const QString& table, const QString& column) const {
    const auto it = tables.find(table);
    return it != tables.end() && std::any_of(it->second.begin(), it->second.end(),
                                             [&](const Column& c) { return c.name == column; });
}

// 35 entries: no history, 60, 61 to 92 and 199. The numbers 93 to 198 have no step in changesOf()
// and are left out. Numbers without a layout step, such as 64, are included because their stored
// values differ.
QList<int> versions() {
    QList<int> v{kNoHistory, 60};
    for (int n = 61; n <= 92; ++n)
        v << n;
    v << 199;
    return v;
}

// Version 60 gets the baseline as it is. For 199 the loop also passes 93 to 198, which change
// nothing.
Layout layoutAt(int version) {
    Layout l = baseline();
    Changes c{l};
    for (int n = 61; n <= version; ++n)
        changesOf(n, c);
    return l;
}

// Must agree with the accounts array in rowsAt(), as the two lists are kept separately.
std::vector<std::pair<int, QString>> accounts() {
    return {{1, s("Checking")}, {2, s("Accounts Receivable")}, {3, s("Sales")}, {9, s("Suspense")}};
}

// Replaces any file at path. Everything after BEGIN is one transaction, so when a step fails the
// database is closed without COMMIT and SQLite rolls the tables and rows back.
bool write(const QString& path, const Options& options, QString* error) {
    QFile::remove(path);
    const Layout layout = layoutAt(options.version);
    if (layout.order.isEmpty()) {
        if (error)
            *error = QStringLiteral("The schema-60 baseline cannot be read.");
        return false;
    }
    sqlite3* db = nullptr;
    // SQLite normally hands back a handle even when opening fails, so it is closed here as well;
    // sqlite3_close accepts null.
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> owned(db, sqlite3_close);
    bool ok = sqlOk(db, s("PRAGMA journal_mode=DELETE"), error) && sqlOk(db, s("BEGIN"), error);
    for (const QString& table : layout.order) {
        if (!ok)
            break;
        // No history means that the table itself is missing, not just empty. The history inserts
        // below are skipped under the same condition.
        if (table == QLatin1String("schemaHistory") && options.version == kNoHistory)
            continue;
        QStringList columns;
        for (const Column& column : layout.tables.at(table))
            columns << quoted(column.name) + QLatin1Char(' ') + column.traits;
        ok = sqlOk(
            db, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table), columns.join(QStringLiteral(", "))),
            error);
    }
    // A Layout knows tables and columns but no indexes, so this one is made by hand. Versions from
    // 61 up do not get it.
    if (ok && options.version <= 60)
        ok = sqlOk(db, s("CREATE INDEX \"accounts_name\" ON \"accounts\" (\"name\")"), error);
    // The history lists the baseline and the file's own version, none of the steps between: a
    // version 75 file has rows 60 and 75, a version 60 file has the one row.
    if (ok && options.version != kNoHistory) {
        ok = sqlOk(db, s("INSERT INTO schemaHistory VALUES (60, '2006-05-01T10:00:00+0000')"), error);
        if (ok && options.version != 60)
            ok = sqlOk(db,
                       QStringLiteral("INSERT INTO schemaHistory VALUES (%1, '2009-06-01T10:00:00+0000')")
                           .arg(options.version),
                       error);
    }
    // After a failure the remaining tables are skipped, so error keeps the first message.
    for (const TableRows& rows : rowsAt(options))
        ok = ok && insertRows(db, layout, rows, error);
    return ok && sqlOk(db, s("COMMIT"), error);
}

} // namespace schemafixture
