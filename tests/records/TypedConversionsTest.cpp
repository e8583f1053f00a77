// The field tables' typed reads and writes against the stored forms read and written one key at a time
// (TypedConversions off): the same records from the same objects, and the same objects from the same
// records, for fetched, changed, new and memorized headers and lines, with every field set and with the
// edge values (no dates, no amounts, no references, long and non-ASCII texts).

#include "RecordStoreFixture.h"

#include "records/RecordConverters.h"
#include "store/StoreValues.h"
#include "users/TFUserMO.h"

#include <QFile>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

using namespace recordtest;
using store::ObjectPtr;

namespace {

// The sign comes from the flag alone; units is cut to an unsigned 32-bit number, so a negative
// count would wrap instead of giving a negative amount.
BalType money(int64_t units, uint8_t cents, bool negative = false) {
    return BalCreate(negative ? kBalNegative : kBalPositive, uint32_t(units), cents);
}

// Runs `f` with the typed conversions on or off, then puts them back on.
template <class F>
void withTyped(bool on, F&& f) {
    // TypedConversions() is one switch for the whole program. The call ends with it on, not with
    // its earlier value, so a withTyped(false) must not contain another withTyped.
    RecordEntity::TypedConversions() = on;
    f();
    RecordEntity::TypedConversions() = true;
}

QString describe(const store::Object& o, const QVariant& v) {
    // The kind of value is written in front of the value, so that a number and a text with the
    // same digits, or a missing value and an empty text, do not pass for the same state.
    if (!v.isValid())
        return QStringLiteral("none");
    if (v.typeId() == qMetaTypeId<store::Decimal>())
        return QStringLiteral("decimal ") + v.value<store::Decimal>().toString() + u' ' +
               QString::number(v.value<store::Decimal>().scale());
    // Shown as an instant in milliseconds, so two dates that differ in time zone but name the same
    // moment compare alike.
    if (v.typeId() == QMetaType::QDateTime)
        return QStringLiteral("date ") + QString::number(v.toDateTime().toMSecsSinceEpoch());
    if (v.typeId() == qMetaTypeId<store::ObjectId>()) {
        // A target by its record number (a new one's id differs between connections).
        const ObjectPtr t = o.context()->objectWithId(v.value<store::ObjectId>());
        return t ? QStringLiteral("-> ") + t->entityName() + u' ' + t->value(u"recNum").toString()
                 : QStringLiteral("-> gone");
    }
    return QString::fromLatin1(v.typeName()) + u' ' + v.toString();
}

// Everything an object holds and has changed: each attribute and to-one with its type, and the keys
// changed since the fetch.
QStringList stateOf(const store::Object& o) {
    QStringList out;
    for (const store::PropertyDesc& p : o.entity().properties)
        if (!p.isToMany())
            out << p.name + u'=' + describe(o, o.value(p.index));
    // Sorted, because the typed and keyed writes may set keys in a different order and that order
    // is not under test.
    QStringList changed = o.changedKeys();
    changed.sort();
    out << QStringLiteral("changed: ") + changed.join(u',');
    out << QStringLiteral("has changes: %1").arg(o.hasChanges());
    return out;
}

} // namespace

class TypedConversions : public RecordStoreTest {
protected:
    void SetUp() override {
        RecordStoreTest::SetUp();
        // Two accounts, so that accnt and siblingAccnt can differ and a read that swaps them is
        // noticed.
        for (int n : {5, 6}) {
            Accnt a;
            a.recNum = n;
            a.name = QStringLiteral("Account %1").arg(n);
            ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, n, a, QStringLiteral("recNum")));
        }
        Name customer;
        customer.recNum = 7;
        customer.name = QStringLiteral("Customer");
        ASSERT_EQ(1, DBWriteRecord(*conn, cNamesTableID, 7, customer, QStringLiteral("recNum")));
        ObjectPtr u = ctx().insert(cUsersTableID);
        u->setValue(u"userUUID", QStringLiteral("u-bob"));
        // Saved before the header and line are written, so that their references to accounts, name
        // and user find a stored record.
        ASSERT_FALSE(CommitPendingChanges(*conn).isSet());
        bob = std::make_shared<TFUserMO>();
        bob->userUUID = QStringLiteral("u-bob");

        header.recNum = 10;
        header.transNum = 3;
        header.date = DateType(4, 5, 112);
        header.shipDate = LowDate();
        header.payPeriodEnd = DateType(31, 12, 127);
        header.refDoc = QStringLiteral("1001");
        header.firstTarg = 11;
        header.rep = 7;
        header.addr[0] = QString(QChar(0x7F));
        header.addr[4] = QStringLiteral("Stra\u00dfe 5, K\u00f6ln");
        // Three hundred characters here and 301 in changedHeader(): the two texts agree over the
        // whole length of the shorter one, so a comparison that stops there would miss the change.
        header.custFieldData[14] = QString(300, u'x');
        header.custPhone = QStringLiteral("555");
        header.sickAccrued = money(1, 50);
        header.vacAccrued = money(2, 0, true);
        header.isRefund = true;
        header.numItemTargets = 2;
        header.progInvEstModTime = -5;
        header.lastEditByMO = bob;

        line.recNum = 11;
        line.master = 10;
        line.accnt = 5;
        line.siblingAccnt = 6;
        line.name = 7;
        line.amount = BalCreate(kBalNegative, 4000000, 7);
        line.openBalance = money(1, 1);
        line.quantity = QntyCreate(kBalNegative, 3, 5, false);
        line.unitPrice = money(6, 17);
        line.markup = money(0, 1, true);
        line.date = DateType(29, 2, 112);
        line.dueDate = LowDate();
        line.serviceDate = DateType(1, 1, 70);
        line.cleared = 2;
        line.isReimb = 3;
        line.view = 32767;
        line.clas = -1;
        line.documentNum = -7;
        line.memo = QStringLiteral("a memo longer than the short text a row keeps in its bytes, and more");
        line.document = QStringLiteral("\u00e9t\u00e9");
        line.custFieldData[2] = QStringLiteral("c2");
        for (bool TargetFields::*flag :
             {&TargetFields::paid, &TargetFields::isSource, &TargetFields::noPost, &TargetFields::isCCFee,
              &TargetFields::toPrint, &TargetFields::isActive})
            line.*flag = true;
        line.itemFromEst = true;
        line.reconcileDate = QDateTime(QDate(2012, 5, 31), QTime(13, 5, 7, 250), QTimeZone::utc());
        line.lastEditByMO = bob;
        for (int pass = 0; pass < 2; ++pass) { // the header and its line name each other on the second pass
            ASSERT_EQ(1, DBWriteRecord(*conn, cMastersTableID, 10, header, QStringLiteral("recNum")));
            ASSERT_EQ(1, DBWriteRecord(*conn, cTargsTableID, 11, line, QStringLiteral("recNum")));
        }
        // A line written with nothing but its number: its other columns hold none.
        ObjectPtr bare = ctx().insert(cTargsTableID);
        // Set by key and not written from a Target, whose conversion would give other columns
        // values as well.
        bare->setValue(u"recNum", 12);
        ASSERT_FALSE(CommitPendingChanges(*conn).isSet());
        ASSERT_TRUE(unmapped.isEmpty()) << unmapped.join(u' ').toStdString();
    }

    // Every field changed, or set to its edge value.
    Target changedLine() const {
        // Begins as a copy of line, so it keeps number 11 and master 10. Written over the stored
        // line it is an edit; a test that saves it as a further line has to give it another number
        // first.
        Target t = line;
        t.accnt = 6;
        t.siblingAccnt = 0;
        t.name = 0;
        t.amount = money(99, 1);
        t.openBalance = BalType();
        t.quantity = QntyCreate(kBalPositive, 1, 0, false);
        t.unitPrice = BalType();
        t.date = NullDate();
        t.dueDate = DateType(1, 1, 128); // outside the dates kept: no date
        t.serviceDate = DateType(2, 1, 70);
        t.cleared = 1;
        t.isReimb = 0;
        t.view = -32768;
        // A null text and, on the next line, an empty one, so both forms of nothing are written.
        t.memo = QString();
        t.document = EmptyText();
        // Each of these characters takes three bytes in UTF-8, 1500 bytes in all, so a length
        // counted in characters would not fit the stored bytes.
        t.uom = QString(500, QChar(0x263A));
        t.custFieldData[2] = QStringLiteral("C2");
        t.paid = false;
        t.isDeposited = true;
        t.reconcileDate = QDateTime();
        t.lastEditByMO = nullptr;
        return t;
    }
    Master changedHeader() const {
        Master m = header;
        m.date = NullDate();
        m.refDoc = EmptyText();
        m.firstTarg = 0;
        m.rep = 0;
        m.terms = 0;
        m.addr[0] = QString();
        m.addr[4] = QStringLiteral("Strasse 5");
        m.custFieldData[14] = QString(301, u'x');
        m.sickAccrued = BalType();
        m.isRefund = false;
        m.toPrint = true;
        m.progInvEstModTime = 0;
        return m;
    }

    std::shared_ptr<TFUserMO> bob;
    Master header;
    Target line;
};

// Reads: a fetched object, one changed in its context, a new one, and the committed values of each.
TEST_F(TypedConversions, ReadsGiveWhatTheKeyedReadsGive) {
    auto side = connection();
    store::Context& c = *side->managedObjectContext();
    const ObjectPtr h = byRecNum(*side, cMastersTableID, 10), l = byRecNum(*side, cTargsTableID, 11),
                    bare = byRecNum(*side, cTargsTableID, 12);
    const ObjectPtr changedH = byRecNum(*side, cMastersTableID, 10);
    ASSERT_TRUE(h && l && bare && h == changedH);
    // Inserted and not saved, so these have pending values but no committed ones behind them.
    const ObjectPtr newLine = c.insert(cTargsTableID), newHeader = c.insert(cMastersTableID);
    Object2Entity(changedLine(), *newLine);
    Object2Entity(changedHeader(), *newHeader);

    struct Case {
        const char* what;
        std::function<void()> change; // applied before the reads
    };
    // The steps run in order on the same objects and are not undone, so the fetched state has to
    // come first.
    const Case cases[] = {
        {"fetched", [] {}},
        {"changed",
         [&] {
             Object2Entity(changedLine(), *l);
             Object2Entity(changedHeader(), *h);
             bare->setValue(u"memo", QStringLiteral("now a memo"));
         }},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.what);
        step.change();
        for (const ObjectPtr& o : {l, bare, newLine}) {
            // Fresh records for each object, so that a field a read leaves alone keeps its default
            // in both and an earlier object's value cannot cover for it.
            Target typedLine, keyedLine, typedCommitted, keyedCommitted;
            withTyped(true, [&] {
                Entity2Object(*o, typedLine);
                CommittedEntity2Object(*o, typedCommitted);
            });
            withTyped(false, [&] {
                Entity2Object(*o, keyedLine);
                CommittedEntity2Object(*o, keyedCommitted);
            });
            EXPECT_EQ(typedLine, keyedLine) << typedLine.recNum;
            // Compares pointers: both ways have to name the very same user object, not two users
            // with equal contents.
            EXPECT_EQ(typedLine.lastEditByMO, keyedLine.lastEditByMO);
            EXPECT_EQ(typedCommitted, keyedCommitted) << typedCommitted.recNum;
            EXPECT_EQ(typedLine.reconcileDate, keyedLine.reconcileDate);
        }
        for (const ObjectPtr& o : {h, newHeader}) {
            Master typedHeader, keyedHeader, typedCommitted, keyedCommitted;
            withTyped(true, [&] {
                Entity2Object(*o, typedHeader);
                CommittedEntity2Object(*o, typedCommitted);
            });
            withTyped(false, [&] {
                Entity2Object(*o, keyedHeader);
                CommittedEntity2Object(*o, keyedCommitted);
            });
            EXPECT_FALSE(typedHeader.IsDirtyComparedTo(keyedHeader));
            EXPECT_EQ(typedHeader.recNum, keyedHeader.recNum);
            EXPECT_FALSE(typedCommitted.IsDirtyComparedTo(keyedCommitted));
        }
    }
    // The fetched line read typed is the line as written.
    auto fresh = connection();
    Target read;
    Entity2Object(*byRecNum(*fresh, cTargsTableID, 11), read);
    Target expected = line;
    expected.lastEditByMO = read.lastEditByMO;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.reconcileDate, line.reconcileDate);
}

// Writes: the same record written typed and by key into the same object in two connections leaves both
// objects alike, value by value and change by change; an unchanged record leaves them clean.
TEST_F(TypedConversions, WritesLeaveWhatTheKeyedWritesLeave) {
    // A copy of line set to zero field by field. Over the bare line it shows whether both ways
    // treat writing a zero over a missing value alike, be it as a change or as none.
    Target zeroLine = line;
    zeroLine.recNum = 12; // over the bare line: zeros, no dates and empty texts over none
    zeroLine.master = 0;
    zeroLine.accnt = zeroLine.siblingAccnt = zeroLine.name = 0;
    zeroLine.memo = zeroLine.document = EmptyText();
    zeroLine.amount = zeroLine.openBalance = zeroLine.quantity = BalType();
    zeroLine.date = zeroLine.dueDate = zeroLine.serviceDate = NullDate();
    zeroLine.cleared = 0;
    zeroLine.isReimb = 0;
    zeroLine.view = zeroLine.clas = 0;
    zeroLine.documentNum = 0;
    zeroLine.reconcileDate = QDateTime();
    for (bool TargetFields::*flag :
         {&TargetFields::paid, &TargetFields::isSource, &TargetFields::noPost, &TargetFields::isCCFee,
          &TargetFields::toPrint, &TargetFields::isActive, &TargetFields::itemFromEst})
        zeroLine.*flag = false;
    zeroLine.lastEditByMO = nullptr;

    struct Case {
        const char* what;
        QString entity;
        int32_t recNum; // 0: a new object
        std::function<void(store::Object&)> write;
    };
    // Each entry starts from the saved file, not from the entry before. Writing the changed line
    // and then the original one checks that the two ways agree on which keys still count as
    // changed, and the memorized entries send the same record types into other entities.
    const Case cases[] = {
        {"line unchanged", cTargsTableID, 11, [&](store::Object& o) { Object2Entity(line, o); }},
        {"line changed", cTargsTableID, 11, [&](store::Object& o) { Object2Entity(changedLine(), o); }},
        {"line changed twice", cTargsTableID, 11,
         [&](store::Object& o) {
             Object2Entity(changedLine(), o);
             Object2Entity(line, o);
         }},
        {"zeros over none", cTargsTableID, 12, [&](store::Object& o) { Object2Entity(zeroLine, o); }},
        {"line over none", cTargsTableID, 12, [&](store::Object& o) { Object2Entity(line, o); }},
        {"new line", cTargsTableID, 0, [&](store::Object& o) { Object2Entity(changedLine(), o); }},
        {"new zero line", cTargsTableID, 0, [&](store::Object& o) { Object2Entity(zeroLine, o); }},
        {"memorized line", cMemTxnTargsTableID, 0, [&](store::Object& o) { Object2Entity(line, o); }},
        {"header unchanged", cMastersTableID, 10, [&](store::Object& o) { Object2Entity(header, o); }},
        {"header changed", cMastersTableID, 10, [&](store::Object& o) { Object2Entity(changedHeader(), o); }},
        {"new header", cMastersTableID, 0, [&](store::Object& o) { Object2Entity(changedHeader(), o); }},
        {"memorized header", cMemTxnMastersTableID, 0, [&](store::Object& o) { Object2Entity(header, o); }},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.what);
        // Indexed by the flag itself: [true] holds the typed result, [false] the keyed one.
        QStringList states[2], refused[2];
        for (bool on : {true, false}) {
            // A connection per way and no commit, so the second write meets the same object state
            // as the first.
            auto side = connection();
            const ObjectPtr o = step.recNum ? byRecNum(*side, step.entity, step.recNum)
                                            : side->managedObjectContext()->insert(step.entity);
            ASSERT_TRUE(o);
            // Emptied so that refused holds what this one write could not place; the keys refused
            // must match as well as the values kept.
            unmapped.clear();
            withTyped(on, [&] { step.write(*o); });
            states[on] = stateOf(*o);
            refused[on] = unmapped;
        }
        EXPECT_EQ(states[true], states[false]);
        EXPECT_EQ(refused[true], refused[false]);
    }
    // Rewriting what was read leaves the line clean.
    auto side = connection();
    const ObjectPtr o = byRecNum(*side, cTargsTableID, 11);
    Target t;
    // Here the record comes from the object itself, so any key that turns up changed has lost
    // something between read and write.
    Entity2Object(*o, t);
    Object2Entity(t, *o);
    EXPECT_FALSE(o->hasChanges()) << o->changedKeys().join(u',').toStdString();
}

// Headers and lines saved typed are stored as the keyed writes store them, row by row, and read back
// as written.
TEST_F(TypedConversions, SavedRowsAreTheKeyedWritesRows) {
    // A copy of the file as it stands (the log's pages included).
    const QString keyedPath = dir.filePath(QStringLiteral("keyed.tf"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const QByteArray copy = "VACUUM INTO '" + QFile::encodeName(keyedPath) + "'";
    EXPECT_EQ(sqlite3_exec(db, copy.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    // connection() opens whatever path names, so the test steers it by swapping that member and
    // has to put the first value back before it ends.
    const QString typedPath = path;
    for (bool on : {true, false}) {
        path = on ? typedPath : keyedPath;
        auto side = connection();
        const ObjectPtr l = byRecNum(*side, cTargsTableID, 11), bare = byRecNum(*side, cTargsTableID, 12),
                        h = byRecNum(*side, cMastersTableID, 10);
        ASSERT_TRUE(l && bare && h);
        withTyped(on, [&] {
            Object2Entity(changedLine(), *l);
            Target full = line;
            full.recNum = 12;
            Object2Entity(full, *bare);
            Object2Entity(changedHeader(), *h);
            Target added = changedLine();
            added.recNum = 13;
            Object2Entity(added, *side->managedObjectContext()->insert(cTargsTableID));
        });
        ASSERT_FALSE(CommitPendingChanges(*side).isSet());
    }
    path = typedPath;
    // Every column but the modification date the save stamps.
    auto rows = [](const QString& file, const char* table) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        // Sorted by primary key so that the rows of both files line up.
        const QByteArray sql = QByteArray("SELECT * FROM ") + table + " ORDER BY Z_PK";
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        QStringList out;
        // The guard matters because a failed prepare leaves the statement null and EXPECT lets the
        // code go on. Column name and storage type go in front of the value, so the integer 1 and
        // the text 1 are told apart; the type is asked for before the text, as asking for text can
        // convert the value.
        while (s && sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                if (!QByteArray(sqlite3_column_name(s, c)).contains("MODDATE"))
                    out << QStringLiteral("%1 %2 %3")
                               .arg(QString::fromUtf8(sqlite3_column_name(s, c)))
                               .arg(sqlite3_column_type(s, c))
                               .arg(QString::fromUtf8(
                                   reinterpret_cast<const char*>(sqlite3_column_text(s, c))));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    };
    for (const char* table : {"ZTARGS", "ZMASTERS"}) {
        SCOPED_TRACE(table);
        const QStringList typedRows = rows(typedPath, table), keyedRows = rows(keyedPath, table);
        // Two empty lists would be equal, for instance when the query failed in both files.
        EXPECT_FALSE(typedRows.isEmpty());
        EXPECT_EQ(typedRows, keyedRows);
    }
    // Read back, the lines of both files are the same records.
    for (int32_t recNum : {11, 12, 13}) {
        Target read[2];
        for (bool on : {true, false}) {
            path = on ? typedPath : keyedPath;
            auto reader = connection();
            const ObjectPtr saved = byRecNum(*reader, cTargsTableID, recNum);
            ASSERT_TRUE(saved);
            // Both files are read with typed conversions on, so a difference can come from what
            // was stored, not from how it was read.
            Entity2Object(*saved, read[on]);
            // Each reader may hold its own user object, and equality would count that as a
            // difference.
            read[on].lastEditByMO.reset();
        }
        EXPECT_EQ(read[true], read[false]) << recNum;
    }
    path = typedPath;
}

namespace {

// Every field of a record as text, bytes for bytes: texts with their nullness, amounts and days by
// their packed bytes, dates by instant and kind, the last editor by identity.
QString shown(const QString& s) {
    return s.isNull() ? QStringLiteral("null") : u'"' + s + u'"';
}
// An invalid date still tells null from merely invalid, so an absent date and a bad one do not
// look alike.
QString shown(const QDateTime& d) {
    return d.isValid() ? QString::number(d.toMSecsSinceEpoch()) + u' ' + QString::number(int(d.timeSpec()))
                       : QStringLiteral("none %1").arg(d.isNull());
}
// The address is part of the text, so two user objects with equal contents count as different. It
// stays meaningful while the compared records keep their users alive.
QString shown(const TFUserRef& u) {
    return u ? QStringLiteral("user %1 at %2").arg(u->userUUID).arg(quintptr(u.get()), 0, 16)
             : QStringLiteral("no user");
}
// Shows the raw bytes in memory order: on a little-endian machine an int32_t of 11 gives 0b000000.
// Equal amounts with a different encoding therefore show up as different, which a comparison by
// value could hide. Texts, dates and users are not trivially copyable and have their own
// overloads.
template <class T>
requires std::is_trivially_copyable_v<T> QString shown(const T& v) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(&v), sizeof v).toHex());
}
template <class T, size_t N>
QString shown(const std::array<T, N>& a) {
    QStringList out;
    for (const T& v : a)
        out << shown(v);
    return out.join(u',');
}

// Needs a list named out and a record named r in scope. The field name in front makes a reported
// difference readable.
#define TF_FIELD(f) out << QStringLiteral(#f "=") + shown(r.f)

// The list is kept by hand: a field added to Target has to be added here, or a wrong read of it
// goes unnoticed. Unlike Target's equality it takes in recNum and documentNum.
QStringList fieldsOf(const Target& r) {
    QStringList out;
    TF_FIELD(recNum);
    TF_FIELD(date);
    TF_FIELD(dueDate);
    TF_FIELD(unitPrice);
    TF_FIELD(amount);
    TF_FIELD(quantity);
    TF_FIELD(openBalance);
    TF_FIELD(openQty);
    TF_FIELD(vatAmount);
    TF_FIELD(markup);
    TF_FIELD(nomTotal);
    TF_FIELD(yearToDate);
    TF_FIELD(wageBase);
    TF_FIELD(cogsAmount);
    TF_FIELD(documentNum);
    TF_FIELD(document);
    TF_FIELD(memo);
    TF_FIELD(uom);
    TF_FIELD(other2);
    TF_FIELD(other3);
    TF_FIELD(custFieldData);
    TF_FIELD(accnt);
    TF_FIELD(master);
    TF_FIELD(clas);
    TF_FIELD(name);
    TF_FIELD(item);
    TF_FIELD(payMeth);
    TF_FIELD(thisTarg);
    TF_FIELD(nextTarg);
    TF_FIELD(siblingAccnt);
    TF_FIELD(siblingName);
    TF_FIELD(view);
    TF_FIELD(vatCode);
    TF_FIELD(latestLinkDate);
    TF_FIELD(serviceDate);
    TF_FIELD(billedDate);
    TF_FIELD(thruDate);
    TF_FIELD(reconcileDate);
    TF_FIELD(payItem);
    TF_FIELD(isReimb);
    TF_FIELD(cleared);
    // Flags in the packed word are shown together, along with cleared and isReimb, which are part
    // of it; itemFromEst is not in the word and needs its own entry.
    out << QStringLiteral("bits=") + QString::number(r.GetBits1(), 16);
    TF_FIELD(isActive);
    TF_FIELD(toEmail);
    TF_FIELD(itemFromEst);
    TF_FIELD(lastEditByMO);
    return out;
}

// The order of entries must stay fixed, because differences() pairs two lists by position. The
// transient custFieldData15 and the alreadyIniCal flags are not among them.
QStringList fieldsOf(const Master& r) {
    QStringList out;
    TF_FIELD(recNum);
    TF_FIELD(transNum);
    TF_FIELD(timeStamp);
    TF_FIELD(modTime);
    TF_FIELD(date);
    TF_FIELD(refDoc);
    TF_FIELD(addr);
    TF_FIELD(shipTo);
    TF_FIELD(fob);
    TF_FIELD(invTitle);
    TF_FIELD(terms);
    TF_FIELD(rep);
    TF_FIELD(dunningMemo);
    TF_FIELD(via);
    TF_FIELD(firstTarg);
    TF_FIELD(shipDate);
    TF_FIELD(other1);
    TF_FIELD(template_);
    TF_FIELD(progInvEstModTime);
    TF_FIELD(custPhone);
    TF_FIELD(custFax);
    TF_FIELD(custAltPhone);
    TF_FIELD(custContact);
    TF_FIELD(custAltContact);
    TF_FIELD(custEmail);
    TF_FIELD(custCcEmail);
    TF_FIELD(sourceDoc);
    TF_FIELD(oneTimeMsg);
    TF_FIELD(custFieldData);
    TF_FIELD(fiTID);
    TF_FIELD(fiAccountType);
    TF_FIELD(fiAccountNumber);
    TF_FIELD(fiBID);
    TF_FIELD(fiTID2);
    TF_FIELD(fiAccountType2);
    TF_FIELD(fiAccountNumber2);
    TF_FIELD(fiBID2);
    TF_FIELD(numItemTargets);
    TF_FIELD(payPeriodEnd);
    TF_FIELD(payPeriodBegin);
    TF_FIELD(sickAccrued);
    TF_FIELD(vacAccrued);
    TF_FIELD(noIncDoc);
    TF_FIELD(nameIsTaxable);
    TF_FIELD(isOldTaxTrans);
    TF_FIELD(condensed);
    TF_FIELD(isRefund);
    TF_FIELD(toPrint);
    TF_FIELD(toEmail);
    TF_FIELD(isActive);
    TF_FIELD(doNotMatch);
    TF_FIELD(doNotMatch2);
    TF_FIELD(lastEditByMO);
    return out;
}

#undef TF_FIELD

// The fields of `a` that differ from those of `b`, as "a | b".
std::string differences(const QStringList& a, const QStringList& b) {
    QStringList out;
    // Runs to the longer list: value() gives an empty text past the end, so an extra entry is
    // reported too. Equal lists give an empty string, which is what the callers expect.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            out << a.value(i) + QStringLiteral(" | ") + b.value(i);
    return out.join(u'\n').toStdString();
}

// The committed record of `o` read from its row, through the object's typed reads and committed values,
// and key by key.
template <class R>
std::array<QStringList, 3> committedReads(store::Object& o) {
    // The records live together: reads of the same stored user share one user object.
    std::array<R, 3> records;
    std::array<QStringList, 3> out;
    // Way 0 reads from the row with both switches on, way 1 turns row reads off, and way 2 turns
    // the typed conversions off too.
    for (size_t way = 0; way < 3; ++way) {
        RecordEntity::CommittedRowReads() = way == 0;
        RecordEntity::TypedConversions() = way != 2;
        // A record that starts off its defaults shows a field the reads leave alone.
        records[way].recNum = -1;
        CommittedEntity2Object(o, records[way]);
        out[way] = fieldsOf(records[way]);
    }
    RecordEntity::CommittedRowReads() = true;
    RecordEntity::TypedConversions() = true;
    return out;
}

} // namespace

// Committed values read straight from the fetched row are those the object's own reads give, field by
// field, whatever is pending on the object or on the objects it names.
TEST_F(TypedConversions, CommittedRowReadsGiveWhatTheObjectsReadsGive) {
    struct Case {
        const char* what;
        std::function<void(store::Context&, store::Object& line, store::Object& bare, store::Object& header)>
            change;
    };
    // The edits cover the ways an object can come to differ from its row: texts, amounts, missing
    // values, references, deleted targets and a long text replaced. None of them is saved, so the
    // committed values stay those of the fixture throughout.
    const Case cases[] = {
        {"unchanged", [](store::Context&, store::Object&, store::Object&, store::Object&) {}},
        {"every field changed",
         [&](store::Context&, store::Object& l, store::Object&, store::Object& h) {
             Object2Entity(changedLine(), l);
             Object2Entity(changedHeader(), h);
         }},
        {"text, amount, day and mark",
         [](store::Context&, store::Object& l, store::Object& bare, store::Object& h) {
             l.setValue(u"memo", QStringLiteral("short"));
             l.setValue(u"amount", QVariant::fromValue(store::Decimal::fromDouble(1.25)));
             l.setValue(u"date", QVariant());
             l.setValue(u"cleared", 1);
             bare.setValue(u"document", QStringLiteral("\u00e9"));
             h.setValue(u"refDoc", QVariant());
             h.setValue(u"sickAccrued", QStringLiteral("7.00"));
         }},
        {"relations set, cleared and changed",
         [](store::Context&, store::Object& l, store::Object& bare, store::Object& h) {
             // Order matters: bare takes its account from the full line while that is still
             // account 5; the full line then moves on to its sibling, account 6.
             bare.setToOne(u"accntMO", l.toOne(u"accntMO"));
             l.setToOne(u"nameMO", nullptr);
             l.setToOne(u"accntMO", l.toOne(u"siblingAccntMO"));
             h.setToOne(u"repMO", nullptr);
             h.setToOne(u"lastEditByMO", nullptr);
         }},
        {"related objects deleted",
         [](store::Context& c, store::Object& l, store::Object&, store::Object&) {
             // The committed line still refers to both, though the context now has them down for
             // deletion; all three reads must treat such references alike.
             c.deleteObject(l.toOne(u"nameMO"));
             c.deleteObject(l.toOne(u"siblingAccntMO"));
         }},
        {"a text held whole changed",
         [](store::Context&, store::Object& l, store::Object&, store::Object& h) {
             l.setValue(u"memo", QString(400, u'm'));
             h.setValue(u"custFieldData14", QStringLiteral("x"));
         }},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.what);
        // A new connection per case and no save, so the edits of one case cannot reach the next.
        auto side = connection();
        store::Context& c = *side->managedObjectContext();
        const ObjectPtr l = byRecNum(*side, cTargsTableID, 11), bare = byRecNum(*side, cTargsTableID, 12),
                        h = byRecNum(*side, cMastersTableID, 10);
        ASSERT_TRUE(l && bare && h);
        step.change(c, *l, *bare, *h);
        // A new line and header have no committed values; every field stays as the record had it.
        const ObjectPtr newLine = c.insert(cTargsTableID), newHeader = c.insert(cMastersTableID);
        Object2Entity(changedLine(), *newLine);
        Object2Entity(changedHeader(), *newHeader);
        for (const ObjectPtr& o : {l, bare, newLine}) {
            const auto reads = committedReads<Target>(*o);
            EXPECT_EQ(differences(reads[0], reads[1]), "") << o->value(u"recNum").toInt();
            EXPECT_EQ(differences(reads[0], reads[2]), "") << o->value(u"recNum").toInt();
        }
        for (const ObjectPtr& o : {h, newHeader}) {
            const auto reads = committedReads<Master>(*o);
            EXPECT_EQ(differences(reads[0], reads[1]), "");
            EXPECT_EQ(differences(reads[0], reads[2]), "");
        }
    }
    // What the rows give is the line and header as written.
    auto side = connection();
    // The comparisons above show that the ways agree, not that they are right; this check ties
    // them to the record the fixture wrote.
    Target read;
    CommittedEntity2Object(*byRecNum(*side, cTargsTableID, 11), read);
    Target written = line;
    written.lastEditByMO = read.lastEditByMO;
    EXPECT_EQ(read, written);
    // The editor was lent to the expected record, so equality says nothing about it; its presence
    // and UUID are checked here instead.
    ASSERT_TRUE(read.lastEditByMO);
    EXPECT_EQ(read.lastEditByMO->userUUID, QStringLiteral("u-bob"));
}
