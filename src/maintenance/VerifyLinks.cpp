// The link check: every link against its lines, headers and twin; a rebuild gives a broken link's amount
// back to the open balances it was taken from and removes the link.

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "core/values/BalType.h"
#include "maintenance/Verify.h"
#include "maintenance/VerifySql.h"
#include "records/RecordEntity.h"
#include "records/TransactionRecords.h"
#include "store/Store.h"
#include "store/StoreValues.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransIO.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>

namespace maintenance {

// One end of a link, filled by sideOf from the joined line. When exists is false the numbers are
// 0, the flags false and the date null.
struct LinkSide {
    bool exists = false;
    uint32_t recNum = 0;
    // The record number of the header that the line itself points to, 0 if there is none;
    // VerifyLinks compares it with the link's own mOne or mTwo.
    uint32_t master = 0;
    QVariant date;
    bool paid = false;
    // Whether the stored open balance reads as a number; together with paid this is a fault, since
    // a paid line keeps it empty.
    bool openIsNumber = false;
    int16_t view = 0;
    bool isReceipt = false;
};

// A link as it was read, before any repair. It is a copy, so it does not follow later changes to
// the record or its lines.
struct LinkRow {
    uint32_t recNum = 0;
    int16_t type = 0;
    uint32_t mOne = 0;
    uint32_t mTwo = 0;
    // The record number of the twin link, whose mOne must equal this link's mTwo.
    uint32_t sibling = 0;
    bool secondary = false;
    bool tOneIsSource = false;
    QVariant date;
    store::Decimal amount;
    LinkSide one;
    LinkSide two;
};

namespace {

constexpr int16_t kDepositPaymentLink = 9;
// linkTypeName has no name for this type, so it is logged as UNKNOWN (15).
constexpr int16_t kReceiptLink = 15;
constexpr int16_t kPurchaseOrderView = 17;

// A receipt link whose purchase-order side is marked as the receipt.
bool receiptSidesSwapped(const LinkRow& l) {
    return l.type == kReceiptLink && l.one.exists && l.two.exists &&
           ((l.one.view == kPurchaseOrderView && l.one.isReceipt) ||
            (l.two.view == kPurchaseOrderView && l.two.isReceipt));
}

QString linkTypeName(int16_t type) {
    switch (type) {
    case 0:
        return QStringLiteral("NULL");
    case 3:
        return QStringLiteral("INV-CRMEMO");
    case 4:
        return QStringLiteral("INV-PMT");
    case 5:
        return QStringLiteral("INV-DISC");
    case 6:
        return QStringLiteral("BILL-CHK");
    case 7:
        return QStringLiteral("BILL-CCARD");
    case 8:
        return QStringLiteral("BILL-CREDIT");
    case 9:
        return QStringLiteral("DEP-PMT");
    case 11:
        return QStringLiteral("INV-PMTLINE");
    case 12:
        return QStringLiteral("INV-CRLINE");
    case 13:
        return QStringLiteral("BILL-CRLINE");
    case 14:
        return QStringLiteral("CREDLN-DISCLN");
    case 18:
        return QStringLiteral("INV-EST-QTY");
    case 19:
        return QStringLiteral("INV-EST-AMT");
    default:
        // The number keeps unnamed types apart in the log; even -32768 gives only 16 characters,
        // within the limit of 20.
        return QStringLiteral("UNKNOWN (%1)").arg(type).left(20);
    }
}

// A null is kept apart from 0, which SQLite would return for it as a double; the date comparison
// depends on the difference.
QVariant dateOf(sqlite3_stmt* s, int i) {
    return sqlite3_column_type(s, i) == SQLITE_NULL ? QVariant() : QVariant(sqlite3_column_double(s, i));
}

// Yields eight columns, with a leading comma, in exactly the order sideOf reads them. A column
// added here moves the second side's start in readLinks as well as the offsets in sideOf.
QByteArray sideColumns(const TableSql& t, const TableSql& m, const QByteArray& alias) {
    return ", " + alias + ".Z_PK, " + alias + "." + t.recNum() + ", ifnull((SELECT x." + m.recNum() +
           " FROM " + m.table() + " x WHERE x.Z_PK = " + alias + "." + t.column("masterMO") + "), 0), " +
           alias + "." + t.column("date") + ", " + alias + "." + t.column("paid") + ", " + alias + "." +
           t.column("openBalance") + ", ifnull(" + alias + "." + t.column("view") + ", 0), ifnull(" + alias +
           "." + t.column("isReceipt") + ", 0)";
}

LinkSide sideOf(sqlite3_stmt* s, int at) {
    LinkSide side;
    // The primary key is null only when the left join found no line.
    side.exists = sqlite3_column_type(s, at) != SQLITE_NULL;
    side.recNum = uint32_t(sqlite3_column_int64(s, at + 1));
    side.master = uint32_t(sqlite3_column_int64(s, at + 2));
    side.date = dateOf(s, at + 3);
    side.paid = sqlite3_column_int(s, at + 4) != 0;
    const unsigned char* open = sqlite3_column_text(s, at + 5);
    bool ok = false;
    // The conversion must come before the test of ok, which it sets; the left-to-right order of
    // the operators ensures that. A null column counts as no number.
    side.openIsNumber =
        open &&
        !store::Decimal::fromString(QString::fromUtf8(reinterpret_cast<const char*>(open)), &ok).isNaN() &&
        ok;
    side.view = int16_t(sqlite3_column_int(s, at + 6));
    side.isReceipt = sqlite3_column_int(s, at + 7) != 0;
    return side;
}

// Reads all links into memory before any is repaired, so that removals do not disturb a running
// query. A missing table or a failed prepare gives an empty result.
std::vector<LinkRow> readLinks(store::Store& st) {
    std::vector<LinkRow> rows;
    const TableSql l(st, QStringLiteral("links"));
    const TableSql t(st, QStringLiteral("targs"));
    const TableSql m(st, QStringLiteral("masters"));
    if (!l.isValid() || !t.isValid() || !m.isValid())
        return rows;
    // The left joins keep links whose lines are gone; inner joins would drop just the links that
    // the missing-line checks look for.
    const QByteArray sql =
        "SELECT l." + l.recNum() + ", l." + l.column("type") + ", l." + l.column("mOne") + ", l." +
        l.column("mTwo") + ", l." + l.column("sibling") + ", l." + l.column("secondary") + ", l." +
        l.column("tOneIsSource") + ", l." + l.column("date") + ", l." + l.column("amount") +
        sideColumns(t, m, "a") + sideColumns(t, m, "b") + " FROM " + l.table() + " l LEFT JOIN " + t.table() +
        " a ON a.Z_PK = l." + l.column("tOneMO") + " LEFT JOIN " + t.table() + " b ON b.Z_PK = l." +
        l.column("tTwoMO") + " ORDER BY l." + l.recNum() + ", l." + l.column("mOne");
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    if (!s) {
        ConsoleLog(QStringLiteral("Verify: ") + error.description());
        return rows;
    }
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        sqlite3_stmt* r = s.get();
        LinkRow row;
        row.recNum = uint32_t(sqlite3_column_int64(r, 0));
        row.type = int16_t(sqlite3_column_int(r, 1));
        row.mOne = uint32_t(sqlite3_column_int64(r, 2));
        row.mTwo = uint32_t(sqlite3_column_int64(r, 3));
        row.sibling = uint32_t(sqlite3_column_int64(r, 4));
        row.secondary = sqlite3_column_int(r, 5) != 0;
        row.tOneIsSource = sqlite3_column_int(r, 6) != 0;
        row.date = dateOf(r, 7);
        const unsigned char* amount = sqlite3_column_text(r, 8);
        row.amount =
            amount ? store::Decimal::fromString(QString::fromUtf8(reinterpret_cast<const char*>(amount)))
                   : store::Decimal();
        // The link's own columns take 0 to 8, so the first side starts at 9 and the second, eight
        // columns later, at 17.
        row.one = sideOf(r, 9);
        row.two = sideOf(r, 17);
        rows.push_back(row);
    }
    return rows;
}

// The result is empty when the table is missing or the query cannot be prepared.
QSet<uint32_t> headerNumbers(store::Store& st) {
    QSet<uint32_t> set;
    const TableSql m(st, QStringLiteral("masters"));
    store::Error error;
    store::Store::Stmt s = m.isValid() ? st.prepare("SELECT " + m.recNum() + " FROM " + m.table(), &error)
                                       : store::Store::Stmt();
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        set.insert(uint32_t(sqlite3_column_int64(s.get(), 0)));
    return set;
}

// An open balance of zero is kept empty with the line paid; any other leaves it unpaid.
void settleOpen(Target& line, const BalType& open) {
    if (IsZero(open)) {
        // Empty, not zero: VerifyLinks reports a paid line whose open balance still reads as a
        // number.
        line.openBalance = BalType();
        line.paid = true;
    } else {
        line.openBalance = open;
        line.paid = false;
    }
}

} // namespace

// Gathers a link's errors on one log line: the first writes the link's number, later ones are set
// off by commas, and end closes the line. A second call of end prints nothing, which VerifyLinks
// relies on after a repair. It is built by position, so the order of the fields counts.
struct TFVerify::LinkLog {
    bool started = false;
    uint32_t link = 0;
    void error(int16_t index) {
        if (!started) {
            DebugRPrint(8000, 149, int32_t(link));
            started = true;
        } else {
            DebugPrint(QStringLiteral(", "));
        }
        DebugRPrint(8000, index);
    }
    void end() {
        if (started)
            DebugPrint(QStringLiteral("\n"));
        started = false;
    }
};

// Goes from the line to its header and on to the header's first line, which gets the amount back.
// If one of the three cannot be read, nothing is written.
void TFVerify::VerifyFixupSrcTargOpenBalance(uint32_t lineRecNum, const BalType& amount, int16_t type) {
    Target line;
    Master header;
    Target source;
    if (!TargetForRecNum(connection(), lineRecNum, line, true) ||
        !MasterForRecNum(connection(), uint32_t(line.master), header, true) || header.firstTarg == 0 ||
        !TargetForRecNum(connection(), uint32_t(header.firstTarg), source, true))
        return;
    // This type of link takes nothing from an open balance here; only the cleared mark is reset.
    if (type == kDepositPaymentLink) {
        source.cleared = 0;
    } else {
        // The amount moves the balance away from zero on the source's own side: a source of 100
        // with 40 open and a link of 60 returns to 100, and one of -100 with -40 open returns to
        // -100.
        const BalType open = OpenFTargetBalance(source);
        settleOpen(source, source.amount.IsNegative() || IsZero(source.amount) ? BalSubtract(open, amount)
                                                                               : BalAdd(open, amount));
    }
    TargWrite(connection(), uint32_t(header.firstTarg), source);
}

// Gives the amount back to the linked line itself. repairLink calls it after the source step, and
// it reads the line afresh, so it sees what that step wrote.
void TFVerify::VerifyFixupTargOpenBalance(uint32_t lineRecNum, const BalType& amount, int16_t type) {
    Target line;
    if (!TargetForRecNum(connection(), lineRecNum, line, true))
        return;
    // Tested before isSource, so the marks are reset on a source line too.
    if (type == kDepositPaymentLink) {
        line.cleared = 0;
        line.isDeposited = false;
    } else if (line.isSource) {
        // A source line has had the amount back as its transaction's source line: not twice.
        return;
    } else {
        BalType open = OpenFTargetBalance(line);
        // A line with no amount keeps its open balance, though settleOpen still brings the paid
        // flag into line with it.
        if (!IsZero(line.amount)) {
            // Equal signs add and different signs subtract, so the balance grows toward the line's
            // amount whichever sign the link has: -40 open on a line of -100 becomes -100 with a
            // link of 60 or of -60.
            const bool sameSign = line.amount.IsNegative() == amount.IsNegative();
            open = sameSign ? BalAdd(open, amount) : BalSubtract(open, amount);
        }
        settleOpen(line, open);
    }
    TargWrite(connection(), lineRecNum, line);
}

void TFVerify::repairLink(const LinkRow& row) {
    // An amount that is not a number counts as zero, so the link can still be removed without
    // shifting a balance.
    const BalType amount = NSDecimalNumber2Bal(
        RecordEntity::FromStoreDecimal(row.amount.isNaN() ? store::Decimal::fromInt(0) : row.amount), 0);
    // The balances are restored from the row before the link is removed; a side whose line is gone
    // has nothing to restore.
    for (const LinkSide* side : {&row.one, &row.two}) {
        if (!side->exists)
            continue;
        VerifyFixupSrcTargOpenBalance(side->recNum, amount, row.type);
        VerifyFixupTargOpenBalance(side->recNum, amount, row.type);
    }
    if (std::shared_ptr<Link> link = LinkRead(connection(), row.recNum)) {
        // The number and mOne come from the row that was checked, so RemoveLink works on the same
        // link whatever the read filled in.
        link->recNum = int32_t(row.recNum);
        link->mOne = row.mOne;
        RemoveLink(connection(), *link);
    } else {
        // A link that cannot be read is deleted by its number alone.
        LinkDelete(connection(), row.recNum);
    }
    DebugRPrint(8000, 155, int32_t(row.recNum));
}

// Returns true when faults were found, also when a rebuild has repaired them. The first pass
// checks each link by itself, the second the receipt marks, and last the totals of both directions
// are compared.
bool TFVerify::VerifyLinks(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyLinks")), false, 0);
    const std::vector<LinkRow> links = readLinks(storeOf());
    const QSet<uint32_t> headers = headerNumbers(storeOf());
    // Built once from the links as read, so a link whose twin was removed earlier in this run is
    // not reported for that. Of rows sharing a number the last one read, with the highest mOne,
    // stays.
    QHash<uint32_t, uint32_t> mOneOf;
    for (const LinkRow& l : links)
        mOneOf.insert(l.recNum, l.mOne);
    bool found = false;
    int64_t sourceSide = 0;
    int64_t otherSide = 0;
    uint32_t n = 0;
    for (const LinkRow& l : links) {
        if (UserAborted())
            break;
        setActivityMsg(QString(), true, ++n);
        // One bit for each kind of fault. Those set before broken is computed lead to removal in a
        // rebuild; those set later are only reported.
        uint32_t bits = 0;
        LinkLog log{false, l.recNum};
        auto error = [&](uint32_t bit, int16_t index) {
            bits |= bit;
            log.error(index);
        };
        // If link 10 has mTwo 8 and sibling 11, link 11 must exist and have mOne 8.
        if (!mOneOf.contains(l.sibling) || mOneOf.value(l.sibling) != l.mTwo)
            error(0x4, 148);
        const bool oneHeader = headers.contains(l.mOne);
        const bool twoHeader = headers.contains(l.mTwo);
        // Owners and dates are compared only when both lines and both headers exist; otherwise the
        // missing part is reported by its own check below.
        if (l.one.exists && l.two.exists && oneHeader && twoHeader) {
            if (l.one.master != l.mOne)
                error(0x80, 150);
            if (l.two.master != l.mTwo)
                error(0x100, 151);
            // The link's date may match either line; it is a fault only when it matches neither.
            if (l.type != kReceiptLink && l.date != l.one.date && l.date != l.two.date)
                error(0x800, 152);
        }
        if (!l.one.exists)
            error(0x8, 93);
        if (!l.two.exists)
            error(0x10, 153);
        if (!oneHeader)
            error(0x20, 106);
        if (!twoHeader)
            error(0x40, 154);
        const bool broken = bits != 0;
        // A link that is removed must not count toward the totals compared at the end; a verify
        // counts broken links too.
        if (fix && broken) {
            // Closes the error line first, so that the repair's own message starts on a new one.
            log.end();
            repairLink(l);
        } else {
            (l.tOneIsSource ? sourceSide : otherSide) += 1;
        }
        log.end();
        if (l.type == 1 || l.type > 19)
            bits |= 0x200;
        // Only types 2, 3 and 8 may be marked secondary.
        if (l.secondary && l.type != 2 && l.type != 3 && l.type != 8)
            bits |= 0x400;
        if (l.one.exists && l.one.paid && l.one.openIsNumber)
            bits |= 0x1;
        if (l.two.exists && l.two.paid && l.two.openIsNumber)
            bits |= 0x2;
        if (bits != 0) {
            found = true;
            // The code is the sum of the bits: a wrong twin (4) and a missing first line (8) print
            // as 0000C.
            DebugPrint(
                QString::asprintf("!Link Error Code:%5.5X(HEX), %12s, linkRecNum = %5.5u, sibling = %5.5u, "
                                  "key (m1) = %u, tOne = %u, mTwo = %u, tTwo = %u\n",
                                  bits, linkTypeName(l.type).toUtf8().constData(), l.recNum, l.sibling,
                                  l.mOne, l.one.recNum, l.mTwo, l.two.recNum));
        }
        if (!Percent(1))
            return false;
    }
    for (const LinkRow& l : links) {
        if (!receiptSidesSwapped(l))
            continue;
        DebugRPrint(8000, 134, int32_t(l.one.recNum), int32_t(l.two.recNum), int32_t(l.recNum));
        found = true;
        Target one, two;
        // A verify stops after logging. Both lines must be readable before either is changed, so
        // that the marks are set as a pair.
        if (!fix || !TargetForRecNum(connection(), l.one.recNum, one, true) ||
            !TargetForRecNum(connection(), l.two.recNum, two, true))
            continue;
        // The purchase order's side is never the receipt; the other side is.
        one.isReceipt = l.one.view != kPurchaseOrderView;
        // Exactly one side ends up as the receipt: with view 17 on side one, one gets false and
        // two gets true.
        two.isReceipt = !one.isReceipt;
        // The second line is written only if the first write succeeded, and the correction is
        // logged only when both did.
        if (TargWrite(connection(), l.one.recNum, one) && TargWrite(connection(), l.two.recNum, two))
            DebugNSPrint(QStringLiteral("** Corrected **\n"));
    }
    // The links with tOneIsSource set must be as many as those without; a difference is logged and
    // counts as a finding, but nothing is changed.
    if (sourceSide != otherSide) {
        DebugRPrint(8000, 143, int32_t(sourceSide), int32_t(otherSide));
        found = true;
    }
    return found;
}

} // namespace maintenance
