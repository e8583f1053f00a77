/*
 * Builds the report of a reconciliation one line per call, stores it under record numbers of the
 * account's own and reads it back for reprinting. ReconNewReport makes the state and its sums;
 * RecRptPrintProc then answers the list printer's messages, and the counters in the state's
 * ReconRptData decide which line comes next. ReconStoreReport runs the same procedure and writes a
 * header, the title, the lines and an end marker. RecRptReprintProc follows those numbers in the
 * stored order, so a change to the numbering must be made on both sides.
 */
#include "registers/ReconReport.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/TextSubst.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ByteOrder.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/TargetRows.h"
#include "store/FetchedRow.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/LineTest.h"

#include <algorithm>

namespace {

constexpr int16_t kRptStrings = 6800;
constexpr int16_t kErrStore = 371;
constexpr int16_t kErrReread = 372;
const QString kRecNumKey = QStringLiteral("recNum");
const QString kBlobData = QStringLiteral("blobData");
const QString kIndent = QStringLiteral("     ");

QString str(uint16_t n) {
    return GetIndNSString(kRptStrings, n);
}

QString money(BalType amount) {
    return Money2NSString(amount, 0);
}

QString dateText(DateType date) {
    return DateToNSString(date);
}

BalType zero() {
    return DollarType(0, 0, true);
}

// The print view's modes of the two reports.
constexpr int32_t kReconReportMode = 11;
constexpr int32_t kReconLastReportMode = 12;

// Gives nullptr for an account number of zero or less, for a missing list and for an element that
// is not an account, so callers test the result before taking the name.
const Accnt* accountOf(int16_t accnt) {
    EdListType* list = accnt > 0 ? EdListTypeToList(kAccntsListID) : nullptr;
    return list ? dynamic_cast<const Accnt*>(list->GetElement(accnt)) : nullptr;
}

// Number 0 stands for no name or account and gives an empty text without a list lookup.
QString listName(int16_t listId, int16_t recNum) {
    EdListType* list = recNum > 0 ? EdListTypeToList(listId) : nullptr;
    return list ? EdListGetNSString(list, recNum) : QString();
}

// A blank line has no text, just like the end of the report; the special value set here is what
// tells the two apart, since ReconWalkLines stops at a line with no text whose special is
// kPListSpecialData.
std::optional<QByteArray> blank(PListItemAttr* attr) {
    if (attr)
        attr->special = kPListSpecialBlank;
    return std::nullopt;
}

// Leaves attr->special as the caller passed it and sets only the layout row and the style.
std::optional<QByteArray> line(PListItemAttr* attr, int16_t format, const QStringList& columns,
                               int16_t style = 0) {
    if (attr) {
        attr->formatRef = format;
        attr->style = style;
    }
    return PListJoin(columns);
}

// Counts and sums of the account's lines the criteria choose: negative amounts on the credit side,
// every other amount (zero included) on the debit side. The sums take each line's amount alone, in any
// order: the lines are read narrow.
void rangedSummary(ReconData& data, DateType from, DateType to, uint8_t clearedFilter, int16_t* creditCnt,
                   BalType* creditBal, int16_t* debitCnt, BalType* debitBal, BalType* total) {
    // The same criteria serve both ranges of the summary; only the dates differ between the calls.
    TCritType crit;
    crit.accntCrit.crit = data.accnt;
    crit.plainLinesOnly = true;
    crit.sortBy = 0;
    crit.dateFrom = from;
    crit.dateTo = to;
    crit.clearedFilter = clearedFilter;
    int16_t cc = 0, dc = 0;
    BalType cb = zero(), db = zero(), sum = zero();
    // Made once and shared by later calls, as the field set does not change.
    static const auto amountOnly = std::make_shared<const LineFields>(LineFields{"amount"});
    const bool whole = ReconFinishReadsWhole();
    // The list is made only for its read messages: the callback adds up each line as it is read
    // and nothing is kept in storage, so the sums are complete when CreateTxList returns.
    auto list = CreateTxList(
        *data.connection, crit,
        [&](TxList&, int16_t message, TxUpdate* notice, int32_t) {
            if (message == kTxListMsgTargRead && notice && notice->newTarg) {
                const BalType amount = notice->newTarg->amount;
                // Amounts of -20.00, 0.00 and 35.00 give one credit of -20.00 and two debits of
                // 35.00 together, with a total of 15.00.
                if (amount.IsNegative() && !IsZero(amount)) {
                    ++cc;
                    cb = cb + amount;
                } else {
                    ++dc;
                    db = db + amount;
                }
                sum = sum + amount;
            }
            return 1;
        },
        {}, {}, nullptr, 0, kTxListNoStorage | (whole ? 0u : kTxListNarrowRead), nullptr, {},
        TxListFilterKind::Plain, whole ? nullptr : amountOnly);
    // When no list could be made the outputs keep what they held; ReconNewReport has set the
    // balances to zero beforehand for this case.
    if (!list)
        return;
    *creditCnt = cc;
    *creditBal = cb;
    *debitCnt = dc;
    *debitBal = db;
    *total = sum;
}

// ---- The summary page

QString superName(int16_t superSection) {
    // The names of superSection 0, 1 and 2 are strings 5, 6 and 7, so those three strings must
    // stay together and in this order.
    return str(uint16_t(5 + superSection));
}

// Points the state at the list of the current section (payments for section 0, the other list for
// section 1) and clears its counter and total. It reads superSection and section, so both must be
// set before the call.
void setUpSection(ReconRptState& s) {
    ReconRptData& r = s.rec;
    r.sectionCntr = 0;
    r.sectionTotal = zero();
    const bool payments = r.section == 0;
    s.txList = s.data ? s.data->list(payments ? ReconSide::Credits : ReconSide::Debits) : nullptr;
    r.sectionIndStrKey = payments ? 15 : 16;
    // The first-row fields hold the row + 1 once a row dated after the report date was met.
    const uint32_t first = payments ? r.firstRecentCredit : r.firstRecentDebit;
    // The third superSection can skip the rows before the first one dated after the report date,
    // none of which belongs to it. If that was row 12, the field holds 13 and reading starts at
    // 12; a field of 0 means none was recorded, and reading starts at row 0.
    r.curTarg = r.superSection == 2 && first != 0 ? first - 1 : 0;
    r.numTxItems = s.txList ? s.txList->count : 0;
    r.subSection = 0;
    r.subSectionCntr = 0;
}

// The first section of a superSection opens with five lines, to fit the larger heading as well as
// its own, and closes with two: its total and a blank.
void setUpSuperSection(ReconRptState& s) {
    ReconRptData& r = s.rec;
    r.superSectionCntr = 0;
    r.superSectionTotal = zero();
    r.introLines = 5;
    r.closingLines = 2;
    r.superSectionIndStrKey = int16_t(5 + r.superSection);
}

// Prepares the section that r.section now names. A value of 2 means both sections are done and
// moves on to the next superSection; past the third one nothing is set up, and the procedures take
// superSection 3 as the end.
void sectionUpdate(ReconRptState& s, bool newSuperSection) {
    ReconRptData& r = s.rec;
    if (r.section == 2) {
        r.section = 0;
        ++r.superSection;
        newSuperSection = true;
    }
    if (r.superSection > 2)
        return;
    if (newSuperSection) {
        setUpSuperSection(s);
    } else {
        // The second section opens with a blank and its heading, and closes with six lines because
        // the total of the whole superSection follows its own.
        r.introLines = 2;
        r.closingLines = 6;
    }
    setUpSection(s);
}

// Puts the walk back to its start but leaves the summary counts and balances alone, so a restart
// does not compute them again.
void resetPositions(ReconRptData& r) {
    r.superSection = 0;
    r.section = 0;
    r.subSection = 0;
    r.superSectionCntr = 0;
    r.sectionCntr = 0;
    r.subSectionCntr = 0;
    r.firstRecentCredit = 0;
    r.firstRecentDebit = 0;
    r.summaryPage = r.rptType == 3 ? 1 : 0;
}

std::optional<QByteArray> summaryLine(ReconRptState& s, PListItemAttr* attr);

// The cleared figures come from the reconciliation itself; those of the other two superSections
// come from ReconComputeSummaries, which must have run before.
std::optional<QByteArray> summaryCountLine(ReconRptState& s, bool payments, PListItemAttr* attr) {
    const ReconRptData& r = s.rec;
    const ReconData& d = *s.data;
    int32_t count = 0;
    BalType sum;
    switch (r.superSection) {
    case 0:
        count = payments ? d.creditCnt : d.debitCnt;
        sum = payments ? d.credits : d.debits;
        break;
    case 1:
        count = payments ? r.preCloseCreditCnt : r.preCloseDebitCnt;
        sum = payments ? r.preCloseCreditBal : r.preCloseDebitBal;
        break;
    default:
        count = payments ? r.postCloseCreditCnt : r.postCloseDebitCnt;
        sum = payments ? r.postCloseCreditBal : r.postCloseDebitBal;
        break;
    }
    return line(attr, kRptCountLine,
                {kIndent + kIndent + superName(r.superSection) + str(payments ? 15 : 16),
                 QString::number(count), str(17), money(sum)});
}

// Each call advances superSectionCntr by one and gives the line of that position. A superSection
// fills positions 0 to 9: heading at 1, opening balance at 3, counts at 5 and 6, closing balance
// at 8, blanks between.
std::optional<QByteArray> summaryLine(ReconRptState& s, PListItemAttr* attr) {
    ReconRptData& r = s.rec;
    const ReconData& d = *s.data;
    if (r.superSection > 2) {
        // For types other than 3 the report ends after the summary: no text, and attr is left as
        // it came.
        if (r.rptType != 3)
            return std::nullopt;
        // With the summary done, section serves as a step marker: the first call at 0 gives the
        // column titles and sets it to 1, the second gives the page break and switches to the
        // detail pages.
        if (r.section == 0) {
            r.section = 1;
            if (attr) {
                attr->special = kPListSpecialColTitles;
                attr->formatRef = kRptDetailRow;
            }
            return std::nullopt;
        }
        if (attr)
            attr->special = kPListSpecialPageBreak;
        // The positions are cleared before sectionUpdate, which reads superSection and section to
        // choose the first list; from the next call on, bodyLine goes to detailLine.
        r.summaryPage = 0;
        r.superSection = 0;
        r.section = 0;
        r.subSection = 0;
        sectionUpdate(s, true);
        return std::nullopt;
    }
    const int16_t counter = r.superSectionCntr++;
    switch (counter) {
    case 1:
        return line(attr, kRptHeading, {superName(r.superSection) + str(8)}, 1);
    case 3:
        // The middle superSection shows no balances. Its two places are marked as skipped, not
        // left out, so that the positions of the other lines stay the same for all three.
        if (r.superSection == 1) {
            if (attr)
                attr->special = kPListSpecialSkip;
            return std::nullopt;
        }
        return r.superSection == 0
                   ? line(attr, kRptLabelAmount, {kIndent + str(9), money(d.clrdOpenBal)})
                   : line(attr, kRptLabelAmount,
                          {kIndent + ParamString(str(11), dateText(r.closeDate).toUtf8().constData()),
                           money(r.preCloseBal)});
    case 5:
        return summaryCountLine(s, true, attr);
    case 6:
        return summaryCountLine(s, false, attr);
    case 8:
        if (r.superSection == 1) {
            if (attr)
                attr->special = kPListSpecialSkip;
            return std::nullopt;
        }
        return r.superSection == 0 ? line(attr, kRptLabelAmount, {kIndent + str(10), money(d.cleared)})
                                   : line(attr, kRptLabelAmount, {kIndent + str(12), money(r.postCloseBal)});
    // Position 10 has no line of its own: it moves to the next superSection and answers with that
    // one's first line, or, after the third, with what follows the summary. Section must be 0 here
    // because the branch for superSection 3 starts its two steps from it.
    case 10:
        r.superSectionCntr = 0;
        r.section = 0;
        ++r.superSection;
        return summaryLine(s, attr);
    default:
        return blank(attr);
    }
}

// ---- The detail pages

QString superHeading(const ReconRptData& r) {
    QString text = str(uint16_t(r.superSectionIndStrKey)) + str(8);
    if (r.superSection == 1)
        text += str(20) + dateText(r.closeDate);
    return text;
}

// The fields of a line the detail pages show, and those the list's name rule reads.
const QSet<QString>& rowLeftOut() {
    // The reader is told which fields to leave out, so the set is the complement of those shown. A
    // field newly used by fillRow or the name rule must be added to the shown names, or it will
    // not be read.
    static const QSet<QString> out = [] {
        const QSet<QString> shown{QStringLiteral("recNum"),   QStringLiteral("accntMO"),
                                  QStringLiteral("nameMO"),   QStringLiteral("siblingNameMO"),
                                  QStringLiteral("isSource"), QStringLiteral("cleared"),
                                  QStringLiteral("date"),     QStringLiteral("amount"),
                                  QStringLiteral("document"), QStringLiteral("memo")};
        QSet<QString> left;
        for (const QString& key : TargetRowReader::fieldKeys())
            if (!shown.contains(key))
                left.insert(key);
        return left;
    }();
    return out;
}

// The name is passed apart from the line because readShownRows may have chosen the sibling's name,
// while the list's own reader has it in target.name.
void fillRow(ReconRptState::Row& out, const Target& t, int16_t name) {
    out.read = out.found = true;
    out.date = t.date;
    out.cleared = t.cleared;
    out.amount = t.amount;
    out.document = t.document;
    out.memo = t.memo;
    out.name = name;
    out.accnt = t.accnt;
}

// The columns of the fields shown, bound once; the values of one line's object fill them for a reader.
class ShownFields {
public:
    // Binds each column the reader needs. One column that cannot be bound clears all the paths,
    // usable() turns false, and the rows are then read through the list instead.
    explicit ShownFields(store::Context& context)
        : context_(context), reader_(context.model(), rowLeftOut()), row_(context.model(), paths_) {
        const store::EntityDesc* e = context.model().entity(QStringLiteral("targs"));
        for (const QString& key : reader_.columns()) {
            store::BoundPath path;
            store::Error error;
            if (!e || !store::bindPath(context.model(), *e, key, &path, &error)) {
                paths_.clear();
                return;
            }
            // paths_, used_ and values_ run in parallel: the same index means the same column in
            // all three and in the reader's columns.
            paths_.push_back(path);
            // The line's own key, its header and its number fill no field of a row: left unread.
            used_.push_back(key != u"objectID" && key != u"masterMO" && key != u"recNum");
        }
        values_.resize(paths_.size());
        row_.setValues(&values_);
    }
    bool usable() const { return !paths_.empty(); }
    // The line's fields shown, as a read of the whole line gives them; false when the number of a name
    // or an account was not known yet (learnt then: read again).
    bool read(store::Object& line, Target& out) {
        for (size_t i = 0; i < paths_.size(); ++i)
            if (used_[i])
                values_[i] = store::pathValue(line, paths_[i]);
        // The reader takes the values through row_, so they must be filled before this call.
        // Numbers it could not resolve are looked up afterwards, which is why the caller may need
        // a second read of the same line.
        reader_.read(row_, out, &context_);
        return !reader_.learnMissing(context_);
    }

private:
    store::Context& context_;
    TargetRowReader reader_;
    std::vector<store::BoundPath> paths_;
    std::vector<bool> used_;
    std::vector<QVariant> values_;
    // Declared last so that paths_ already exists when row_ is constructed with it; members are
    // built in the order of their declaration.
    store::FetchedRow row_;
};

// The rows of both lists, read at the first use of either from the lines' objects (those a read of the
// whole line finds), only the fields shown. A row whose reading the list turns into another form of the
// line (a virtual or cash form, a name its criteria refuse) or whose line is not found is left to be read
// through the list.
void readShownRows(ReconRptState& s) {
    store::Context* context = s.data->connection ? s.data->connection->managedObjectContext() : nullptr;
    if (!context)
        return;
    ShownFields fields(*context);
    if (!fields.usable())
        return;
    for (TxList* list : {s.data->creditList.get(), s.data->debitList.get()}) {
        if (!list || list->noStorage || !list->connection)
            continue;
        std::vector<ReconRptState::Row>& rows = s.rows[list];
        // The rows start out unread, so each `continue` in the loop below simply leaves its row to
        // rowOf, which reads it through the list.
        rows.resize(list->count);
        Target t;
        for (uint32_t i = 0; i < list->count; ++i) {
            const TxItem element = list->item(i);
            if (element.lineType() != 0 || (element.flags() & kTxItemFiltered))
                continue;
            const store::ObjectPtr line = TargetMOForRecNum(*list->connection, element.recNum(), true);
            // The second read runs only if the first met a number not known yet. If that fails
            // too, the row is left for the list.
            if (!line || (!fields.read(*line, t) && !fields.read(*line, t)))
                continue;
            // A line that is not the source and has no name of its own shows the sibling's name.
            const int16_t name = t.name == 0 && !t.isSource ? t.siblingName : t.name;
            if (list->tcrit && !NameInCrit(*list->tcrit, name))
                continue;
            fillRow(rows[i], t, name);
        }
    }
}

// The row of the current section's list: from the first read of both lists, else read through the list.
const ReconRptState::Row& rowOf(ReconRptState& s, uint32_t row) {
    if (!s.rowsRead) {
        // Set before the reading, so the bulk read is tried once per walk even when it fails or is
        // switched off.
        s.rowsRead = true;
        if (!ReconFinishReadsWhole())
            readShownRows(s);
    }
    std::vector<ReconRptState::Row>& rows = s.rows[s.txList];
    // Covers a list the bulk read passed over, whose vector is still empty, and one that has grown
    // since; without it the index below could run past the end.
    if (rows.size() < s.txList->count)
        rows.resize(s.txList->count);
    ReconRptState::Row& out = rows[row];
    if (out.read)
        return out;
    // Marked before the attempt, so a row that cannot be read is not tried again; found stays
    // false and detailLine passes over it.
    out.read = true;
    DBTxListTargRead reader(*s.txList, nullptr);
    if (!reader.SetTo(row))
        return out;
    fillRow(out, reader.target, reader.target.name);
    return out;
}

// Calls make only for a key not met before. The reference is into the hash, and another insertion
// into the same hash may move it.
template <class Key, class Make>
const QByteArray& keptText(QHash<Key, QByteArray>& kept, Key key, const Make& make) {
    auto it = kept.find(key);
    if (it == kept.end())
        it = kept.insert(key, make().toUtf8());
    return *it;
}

// A detail row's text made in one buffer, as the row's columns joined would make it; the dates, names and
// accounts rows repeat are made once for the report.
std::optional<QByteArray> detailRow(ReconRptState& s, const ReconRptState::Row& t, PListItemAttr* attr) {
    if (attr) {
        attr->formatRef = kRptDetailRow;
        attr->style = 0;
    }
    // The three references can be held together because dates, names and accounts have a hash
    // each; an insertion into one does not disturb the others.
    const QByteArray& date =
        keptText(s.dateTexts, uint32_t(t.date.Get()), [&t] { return DateToNSString(t.date); });
    const QByteArray& name = keptText(s.nameTexts, t.name, [&t] { return listName(kNamesListID, t.name); });
    const QByteArray& accnt =
        keptText(s.accntTexts, t.accnt, [&t] { return listName(kAccntsListID, t.accnt); });
    const bool cleared = t.cleared != kReconNotCleared;
    // A null text means not made yet; the two slots hold the mark for uncleared (0) and cleared
    // (1) lines.
    QByteArray& mark = s.clearedTexts[cleared ? 1 : 0];
    if (mark.isNull())
        mark = str(cleared ? 18 : 19).toUtf8();
    const QString amount = Money2NSString(t.amount, 0);
    QByteArray out;
    // The 7 adds one byte for each of the seven columns. The figure is only a reservation: text
    // that needs more bytes makes the buffer grow.
    out.reserve(date.size() + name.size() + accnt.size() + mark.size() + t.document.size() + t.memo.size() +
                amount.size() + 7);
    // The order of the columns must stay that of the plain row in detailLine, which fills the same
    // layout row.
    PListAppendUtf8(out, date);
    PListAppend(out, t.document);
    PListAppendUtf8(out, name);
    PListAppend(out, t.memo);
    PListAppendUtf8(out, accnt);
    PListAppendUtf8(out, mark);
    PListAppend(out, amount);
    return out;
}

// Gives one line per call and keeps its place in the state. subSection 0 is the opening lines, 1
// the rows and 2 the closing lines; the end of the closing lines moves to the next section.
std::optional<QByteArray> detailLine(ReconRptState& s, PListItemAttr* attr) {
    ReconRptData& r = s.rec;
    if (r.superSection > 2)
        return std::nullopt;
    if (r.subSection == 0) {
        // Counted down so that both kinds of opening share the code. With five lines, remaining
        // runs 5, 4, 3, 2, 1: the large heading comes at 4 and the section's heading at 1. With
        // two lines it starts at 2, so only the section's heading appears.
        const int16_t remaining = int16_t(r.introLines - r.subSectionCntr);
        std::optional<QByteArray> out;
        if (remaining == 4)
            out = line(attr, kRptHeading, {superHeading(r) + str(21)}, 1);
        else if (remaining == 1)
            out =
                line(attr, kRptHeading,
                     {str(uint16_t(r.superSectionIndStrKey)) + str(uint16_t(r.sectionIndStrKey)) + str(21)});
        else
            out = blank(attr);
        if (++r.subSectionCntr >= r.introLines) {
            r.subSectionCntr = 0;
            r.subSection = 1;
        }
        return out;
    }
    if (r.subSection == 1) {
        const bool payments = r.section == 0;
        uint32_t& firstRecent = payments ? r.firstRecentCredit : r.firstRecentDebit;
        // Passes over rows that do not belong here until one does, and returns it. numTxItems is
        // the count when the section began and the list's own count is tested too, so a list that
        // has since shrunk or grown does not lead past either.
        while (s.txList && r.curTarg < r.numTxItems && r.curTarg < s.txList->count) {
            // Advanced before any test, so that both a skipped row and a returned one are behind
            // the next call.
            const uint32_t row = r.curTarg++;
            const ReconRptState::Row& t = rowOf(s, row);
            if (!t.found)
                continue;
            // A line dated on the report date itself still counts as up to that date.
            const bool after = t.date.Get() > r.closeDate.Get();
            // The row is stored plus one so that 0 can mean none. Only the first is kept, as the
            // third superSection must not start later than that.
            if (r.superSection < 2 && after && firstRecent == 0)
                firstRecent = row + 1;
            // Cleared lines stand under Cleared whatever their dates, as the summary counts them; the
            // others are uncleared up to the report date and new after it.
            const bool cleared = t.cleared != kReconNotCleared;
            // With a report date of March 31, an April 2 line is listed in the first superSection
            // if cleared and in the third if not; an uncleared March 31 line is listed in the
            // second.
            const bool qualifies = r.superSection == 0   ? cleared
                                   : r.superSection == 1 ? !after && !cleared
                                                         : after && !cleared;
            if (!qualifies)
                continue;
            ++r.sectionCntr;
            ++r.superSectionCntr;
            // Totalled from the rows actually listed, not taken from the summary's figures.
            r.sectionTotal = r.sectionTotal + t.amount;
            r.superSectionTotal = r.superSectionTotal + t.amount;
            if (ReconReportPlainRows())
                return line(attr, kRptDetailRow,
                            {DateToNSString(t.date), t.document, listName(kNamesListID, t.name), t.memo,
                             listName(kAccntsListID, t.accnt), str(t.cleared != kReconNotCleared ? 18 : 19),
                             Money2NSString(t.amount, 0)});
            return detailRow(s, t, attr);
        }
        if (attr)
            attr->formatRef = kRptDetailRow;
        // No row is left, and this call still owes a line: control goes on into the closing lines,
        // so an empty section shows its heading and then a count of 0.
        r.subSectionCntr = 0;
        r.subSection = 2;
    }
    // Closing lines.
    std::optional<QByteArray> out;
    if (r.subSectionCntr == 0) {
        out = line(attr, kRptCountLine,
                   {str(14) + str(uint16_t(r.superSectionIndStrKey)) + str(uint16_t(r.sectionIndStrKey)),
                    QString::number(r.sectionCntr), str(17), money(r.sectionTotal)});
    } else if (r.subSectionCntr == 4) {
        out = line(attr, kRptCountLine,
                   {str(14) + superHeading(r), QString::number(r.superSectionCntr), str(17),
                    money(r.superSectionTotal)},
                   1);
    } else {
        out = blank(attr);
        if (attr)
            attr->formatRef = kRptCountLine;
    }
    // After the last section superSection becomes 3, and the next call reports the end by
    // returning no text and leaving attr alone.
    if (++r.subSectionCntr >= r.closingLines) {
        ++r.section;
        sectionUpdate(s, false);
    }
    return out;
}

QByteArray titleText(const ReconRptState& s) {
    const Accnt* a = s.data ? accountOf(s.data->accnt) : nullptr;
    const QString name = a ? a->name.left(31) : QString();
    // The byte arrays behind both constData() pointers are temporaries that last until the end of
    // this whole statement; do not split it into pointers kept in variables.
    return ParamString(str(1), name.toUtf8().constData(), dateText(s.rec.closeDate).toUtf8().constData())
        .toUtf8();
}

// ---- Storing

// The objects of the account's report range, fetched once, so that storing costs no request per line;
// and the attribute records' properties, found once.
struct StoredRange {
    QHash<uint32_t, store::ObjectPtr> attrs, blobs;
    struct AttrProps {
        // An index below 0 marks a property that was not found; writeAttr then writes the record
        // as a whole.
        int formatRef = -1, indent = -1, style = -1, special = -1;
    };
    std::optional<AttrProps> attrProps;
    // The record number's property of each entity and the text's property, found at their first use.
    std::optional<int> attrRecNum, blobRecNum, blobData;
};

// An index belongs to one entity, so each kind of record needs its own `found`; sharing one
// between attributes and texts could write to the wrong property.
int propertyOf(const store::Object& o, std::optional<int>& found, QStringView key) {
    if (!found)
        found = o.entity().propertyIndex(key);
    return *found;
}

// Returns the account's existing records by number. BETWEEN includes both ends, hence the minus 1:
// base plus kReconRptRange is already the next account's first number.
QHash<uint32_t, store::ObjectPtr> fetchRange(store::Context& context, const QString& entity, uint32_t base) {
    QHash<uint32_t, store::ObjectPtr> out;
    store::FetchRequest request(
        entity,
        store::Predicate::format(QStringLiteral("recNum BETWEEN %@"),
                                 {QVariant(QVariantList{qint64(base), qint64(base + kReconRptRange - 1)})}));
    for (const store::ObjectPtr& o : context.fetch(request))
        if (o && !o->isDeleted())
            out.insert(uint32_t(o->value(u"recNum").toLongLong()), o);
    return out;
}

// Reuses the record left by an earlier report under this number, or inserts one and keeps it in
// the hash. A failed insertion leaves a null entry, which the caller sees as a failure and the
// next call tries again.
store::ObjectPtr recordAt(store::Context& context, QHash<uint32_t, store::ObjectPtr>& held,
                          const QString& entity, uint32_t recNum, std::optional<int>& recNumProp) {
    store::ObjectPtr& o = held[recNum];
    if (!o) {
        o = context.insert(entity, true);
        if (o && ReconReportPlainRows())
            o->setValue(u"recNum", qint64(int32_t(recNum)));
        else if (o)
            o->setValue(propertyOf(*o, recNumProp, u"recNum"), qint64(int32_t(recNum)));
    }
    return o;
}

// An attribute record's number field, written as its field table writes it: only when it changes.
void writeNumber(store::Object& o, int prop, int64_t value) {
    int64_t now = 0;
    if (!o.intValue(prop, &now))
        now = o.value(prop).toLongLong();
    // Setting only on a change leaves the records of an unchanged report untouched.
    if (now != value)
        o.setValue(prop, QVariant(qlonglong(value)));
}

bool writeAttr(store::Context& context, StoredRange& range, uint32_t recNum, const PListItemAttr& attr) {
    store::ObjectPtr o = recordAt(context, range.attrs, cReconRptAttributesTableID, recNum, range.attrRecNum);
    if (!o)
        return false;
    // Looked up on the first attribute record and reused, since all records passed here are of the
    // same entity.
    if (!range.attrProps) {
        const store::EntityDesc& e = o->entity();
        range.attrProps = StoredRange::AttrProps{e.propertyIndex(u"formatRef"), e.propertyIndex(u"indent"),
                                                 e.propertyIndex(u"style"), e.propertyIndex(u"special")};
    }
    const StoredRange::AttrProps& p = *range.attrProps;
    if (ReconFinishReadsWhole() || p.formatRef < 0 || p.indent < 0 || p.style < 0 || p.special < 0) {
        PListItemAttr stored;
        // The whole record is written on this path, its number included, so the number has to be
        // filled in here.
        stored.recNum = int32_t(recNum);
        stored.formatRef = attr.formatRef;
        stored.indent = attr.indent;
        stored.style = attr.style;
        stored.special = attr.special;
        Object2Entity(stored, *o);
        return true;
    }
    // The record number was set when the record was made or found.
    writeNumber(*o, p.formatRef, attr.formatRef);
    writeNumber(*o, p.indent, attr.indent);
    writeNumber(*o, p.style, attr.style);
    writeNumber(*o, p.special, attr.special);
    return true;
}

bool writeText(store::Context& context, StoredRange& range, uint32_t recNum, const QByteArray& bytes) {
    store::ObjectPtr o = recordAt(context, range.blobs, cReconBLOBsTableID, recNum, range.blobRecNum);
    if (!o)
        return false;
    const QVariant value = RecordEntity::BlobValue(BLOB(bytes.constData(), bytes.size(), kByteOrderBig));
    if (ReconReportPlainRows())
        AssignIfChanged(*o, value, kBlobData);
    else
        RecordEntity::AssignIfChangedAt(*o, propertyOf(*o, range.blobData, kBlobData), value, kBlobData);
    return true;
}

// One stored line: the attributes (none for a title) and the text under the next record numbers. False
// when the account's range has no room left for it and the end marker after it.
bool storeLine(ReconRptState& s, StoredRange& range, const std::optional<QByteArray>& text,
               const PListItemAttr* attr) {
    ReconRptData& r = s.rec;
    const uint32_t last = uint32_t(s.data->accnt) * kReconRptRange + (kReconRptRange - 1);
    // If a range held 1000 numbers, account 3 would have 3000 to 3999. With curRecNum at 3996 a
    // line with attributes takes 3997 and 3998 and leaves 3999 for the end marker; at 3997 it is
    // refused.
    if (r.curRecNum + (attr ? 2u : 1u) >= last) {
        s.cut = true;
        return false;
    }
    store::Context& context = *s.connection->managedObjectContext();
    bool written = true;
    if (attr)
        written = writeAttr(context, range, ++r.curRecNum, *attr);
    // No text is kept as four zero bytes, so that a blank line reads back blank.
    static const QByteArray kNoText(4, '\0');
    // writeText stands first so that it runs even when the attributes failed; the other way round
    // the number would not advance and the stored order would shift.
    written = writeText(context, range, ++r.curRecNum, text ? *text : kNoText) && written;
    if (!written)
        TF_ERROR(kErrStore, int32_t(r.curRecNum), 1);
    return true;
}

std::optional<QByteArray> bodyLine(ReconRptState& s, PListItemAttr* attr) {
    return s.rec.summaryPage ? summaryLine(s, attr) : detailLine(s, attr);
}

} // namespace

// A switch handed out by reference, so callers can set it. When true, lines are read whole and
// through the list, and attribute records are written whole.
bool& ReconFinishReadsWhole() {
    static bool whole = false;
    return whole;
}

// Also a switch by reference: when true, detail rows are joined column by column without the kept
// texts, and records are written by property name.
bool& ReconReportPlainRows() {
    static bool plain = false;
    return plain;
}

// Fills the figures of the second and third superSections. Needs the report date, the connection
// and the reconciliation's cleared balance to be set.
void ReconComputeSummaries(ReconRptState& state) {
    ReconRptData& r = state.rec;
    ReconData& d = *state.data;
    rangedSummary(d, LowDate(), r.closeDate, 1, &r.preCloseCreditCnt, &r.preCloseCreditBal,
                  &r.preCloseDebitCnt, &r.preCloseDebitBal, &r.preCloseBal);
    // Balances run on from one superSection to the next. Cleared 1,000.00 with -200.00 outstanding
    // up to the date gives 800.00, and 50.00 of later lines gives 850.00; the sum below therefore
    // needs this one done first.
    r.preCloseBal = r.preCloseBal + d.cleared;
    // The second range starts after the report date, so that lines of that date are not counted in
    // both.
    DateType next = r.closeDate;
    IncDate(next);
    // The lines reconciled are counted once, as cleared, whatever their dates.
    rangedSummary(d, next, HighDate(), 1, &r.postCloseCreditCnt, &r.postCloseCreditBal, &r.postCloseDebitCnt,
                  &r.postCloseDebitBal, &r.postCloseBal);
    r.postCloseBal = r.postCloseBal + r.preCloseBal;
}

// The state keeps a plain pointer to the reconciliation, which must outlive it.
std::unique_ptr<ReconRptState> ReconNewReport(ReconData& data, int16_t reportType, DateType closeDate) {
    auto state = std::make_unique<ReconRptState>();
    state->data = &data;
    ReconRptData& r = state->rec;
    r.closeDate = closeDate;
    // Without a connection, or when a list cannot be made, these zeros are what the summary shows.
    for (BalType* b : {&r.preCloseCreditBal, &r.preCloseDebitBal, &r.preCloseBal, &r.postCloseCreditBal,
                       &r.postCloseDebitBal, &r.postCloseBal, &r.superSectionTotal, &r.sectionTotal})
        *b = zero();
    if (data.connection)
        ReconComputeSummaries(*state);
    r.rptType = reportType;
    resetPositions(r);
    // Follows resetPositions, which turns the summary page on for type 3 alone.
    r.summaryPage = 1;
    return state;
}

std::optional<QByteArray> RecRptPrintProc(ReconRptState& state, int16_t message, int32_t index,
                                          PListItemAttr* attr) {
    switch (message) {
    case kPListMsgLine:
        return bodyLine(state, attr);
    case kPListMsgOpening:
        // Only the first opening line has text, the title; further ones are empty.
        return index == 0 ? std::optional<QByteArray>(titleText(state)) : std::nullopt;
    case kPListMsgRestart:
        resetPositions(state.rec);
        // The kept rows and texts are dropped, so a new pass shows the lists, names and accounts
        // as they are then.
        state.rows.clear();
        state.rowsRead = false;
        state.dateTexts.clear();
        state.nameTexts.clear();
        state.accntTexts.clear();
        state.clearedTexts[0] = state.clearedTexts[1] = QByteArray();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Runs a line procedure without a printer and collects its answers, the closing line included. The
// procedure must end its report, as nothing else stops the loop.
std::vector<ReconWalkedLine> ReconWalkLines(const ReconLineProc& proc) {
    std::vector<ReconWalkedLine> out;
    ReconWalkedLine title;
    title.title = true;
    title.text = proc(kPListMsgOpening, 0, nullptr);
    out.push_back(title);
    for (int32_t index = 0;; ++index) {
        // A fresh attr for each line: the procedures set only some of the fields, and leftovers of
        // the line before would show in the next.
        PListItemAttr attr;
        ReconWalkedLine body;
        body.text = proc(kPListMsgLine, index, &attr);
        body.formatRef = attr.formatRef;
        body.style = attr.style;
        body.special = attr.special;
        out.push_back(body);
        if (!body.text && attr.special == kPListSpecialData)
            break;
    }
    return out;
}

bool ReconStoreReport(ReconData& data, DateType closeDate) {
    // Type 3 whatever was printed, so the stored report holds both the summary and the detail
    // pages.
    auto state = ReconNewReport(data, 3, closeDate);
    state->connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (!state->connection || data.accnt <= 0)
        return false;
    store::TFCoreDataAccessHelper& c = *state->connection;
    ReconRptData& r = state->rec;
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(c);
    // The header takes the first number of the account's range, the title the next; each line
    // after that takes two, one for its attributes and one for its text.
    r.curRecNum = uint32_t(data.accnt) * kReconRptRange;
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    r.delCount = accounts ? int16_t(EdListGetDelCount(nullptr, accounts, data.accnt)) : 0;
    r.recNum = int32_t(r.curRecNum);
    DBWriteRecord(c, cReconReportsTableID, r.curRecNum, r, kRecNumKey);
    ReconRptState& s = *state;
    StoredRange range;
    // Fetched before the walk so that lines replace the records of the previous report in place
    // instead of adding second ones under the same numbers.
    range.attrs = fetchRange(*c.managedObjectContext(), cReconRptAttributesTableID, r.curRecNum);
    range.blobs = fetchRange(*c.managedObjectContext(), cReconBLOBsTableID, r.curRecNum);
    // The list printer walks the title and every body line without printing; each is stored as it comes.
    bool room = true;
    PListResSave(
        kReconRptLayout,
        [&](int16_t message, int32_t index, PListItemAttr* attr) -> PListText {
            // Once the range is full, further calls store nothing and answer with the end of the
            // report, which stops the printer's walk.
            if (!room) {
                if (attr)
                    attr->special = kPListSpecialData;
                return std::nullopt;
            }
            PListText text = RecRptPrintProc(s, message, index, attr);
            room = storeLine(s, range, text, attr);
            if (!room && attr)
                attr->special = kPListSpecialData;
            return room ? text : std::nullopt;
        },
        kPListAllLines);
    // Reprinting stops here, so records of a longer earlier report beyond this number are not
    // read. storeLine has kept the number free.
    PListItemAttr end;
    end.special = kPListSpecialEnd;
    writeAttr(*c.managedObjectContext(), range, r.curRecNum + 1, end);
    const bool committed = !store::TFCoreDataAccessHelper::endTransactionWithConnection(c, true).isSet();
    if (!committed)
        TF_ERROR(kErrStore, int32_t(r.curRecNum), 1);
    // The warning waits until the transaction is closed. A report cut short is still stored, so
    // the result can be true.
    if (s.cut)
        if (ReconHost* host = GetReconHost())
            host->warn(kReconWarnReportCut, 0);
    return committed;
}

namespace {

// A depth and not a flag, so that the end of an inner job does not clear the mark of an outer one.
int& printingDepth() {
    static int depth = 0;
    return depth;
}

// Marks a print job of the reconciliation's report while it runs.
class PrintingScope {
public:
    PrintingScope() { ++printingDepth(); }
    ~PrintingScope() { --printingDepth(); }
    PrintingScope(const PrintingScope&) = delete;
    PrintingScope& operator=(const PrintingScope&) = delete;
};

} // namespace

bool ReconIsPrinting() {
    return printingDepth() > 0;
}

void ReconReport(ReconData& data) {
    ReconRptPrompt prompt;
    prompt.showDiff = !IsZero(data.difference);
    prompt.reportType = int16_t(PrefGetPref()->reconRptType());
    // A stored preference outside 1 to 3 falls back to 1, the type that prints nothing.
    if (prompt.reportType < 1 || prompt.reportType > 3)
        prompt.reportType = 1;
    // Dated as the statement: a report dated before the lines it cleared would call them new.
    const DateType statement = ReconStatementDate(data);
    prompt.closeDate = statement;
    ReconHost* host = GetReconHost();
    // With no host, or a prompt that was not confirmed, nothing is printed, but the report is
    // stored and type 1 is remembered as the preference.
    if (!host || !host->askReport(data, prompt)) {
        // Still stored, dated as the statement: a report dated 0 would list every line as new.
        prompt.reportType = 1;
        prompt.closeDate = statement;
    }
    // A confirmed prompt may come back with no date; the statement's date takes its place.
    if (prompt.closeDate.Get() == 0)
        prompt.closeDate = statement;
    if (prompt.reportType != 1 && host) {
        // This scope and the view mode below must both last until printReport returns, so keep
        // them in the same block as the call.
        PrintingScope printing;
        const Accnt* account = accountOf(data.accnt);
        const PendingListViewModeScope kind(
            {kReconReportMode, account ? account->name : QString(), prompt.reportType == 2, {}});
        host->printReport(data, prompt.reportType, prompt.closeDate, prompt.toTextFile);
    }
    ReconStoreReport(data, prompt.closeDate);
    PrefGetPref()->setReconRptType(uint8_t(prompt.reportType));
}

// Opens a connection only if the state has none, so a restart can call it again. False when no
// connection could be had or the account has no stored header.
bool InitLastRpt(ReconReprintState& state, uint32_t header) {
    if (!state.connection)
        state.connection = store::TFCoreDataAccessHelper::newEditConnection();
    if (!state.connection ||
        DBReadRecord(*state.connection, cReconReportsTableID, header, &state.rec, kRecNumKey) != 0)
        return false;
    state.rec.curRecNum = header;
    return true;
}

// With header number H the title is text H + 1, the first line attributes H + 2 and text H + 3.
// The place comes from curRecNum and not from index, so the title and the lines must be asked for
// once each and in order after a restart.
std::optional<QByteArray> RecRptReprintProc(ReconReprintState& state, int16_t message, int32_t index,
                                            PListItemAttr* attr) {
    (void)index;
    if (!state.connection)
        return std::nullopt;
    store::TFCoreDataAccessHelper* connection = state.connection.get();
    ReconRptData& r = state.rec;
    const uint32_t header = uint32_t(state.accnt) * kReconRptRange;
    const uint32_t last = header + (kReconRptRange - 1);
    if (message == kPListMsgRestart) {
        resetPositions(r);
        if (!InitLastRpt(state, header))
            TF_ERROR(kErrReread, int32_t(header), 1);
        r.curRecNum = header;
        return std::nullopt;
    }
    if (message != kPListMsgLine && message != kPListMsgOpening)
        return std::nullopt;
    // Stops at the end of the account's range; the next number would belong to another account.
    if (r.curRecNum >= last) {
        if (attr)
            attr->special = kPListSpecialData;
        return std::nullopt;
    }
    if (attr) {
        PListItemAttr read;
        // A missing attribute record ends the report just as the end marker does.
        if (DBReadRecord(*connection, cReconRptAttributesTableID, r.curRecNum + 1, &read, kRecNumKey) != 0 ||
            read.special == kPListSpecialEnd) {
            attr->special = kPListSpecialData;
            return std::nullopt;
        }
        ++r.curRecNum;
        attr->formatRef = read.formatRef;
        attr->indent = read.indent;
        attr->style = read.style;
        attr->special = read.special;
    }
    std::optional<BLOB> blob =
        ReadBLOB(*connection, cReconBLOBsTableID, r.curRecNum + 1, kRecNumKey, kBlobData);
    // Advanced even when no text was found, so that the next line's attributes are read from the
    // right number.
    ++r.curRecNum;
    // A leading zero byte is how storeLine keeps a line without text. The attributes are already
    // set, so a blank line or a page break still comes out as such.
    if (!blob || blob->length() == 0 || blob->bytes()[0] == '\0')
        return std::nullopt;
    return blob->data();
}

std::optional<std::vector<ReconWalkedLine>> ReconReadLastReport(int16_t accnt) {
    ReconReprintState state;
    state.accnt = accnt;
    // No value means that nothing is stored for the account, as opposed to a report that was read.
    if (accnt <= 0 || !InitLastRpt(state, uint32_t(accnt) * kReconRptRange))
        return std::nullopt;
    return ReconWalkLines([&state](int16_t message, int32_t index, PListItemAttr* attr) {
        return RecRptReprintProc(state, message, index, attr);
    });
}

void ReconPrintLastRpt(ReconData& data) {
    ReconHost* host = GetReconHost();
    ReconReprintState state;
    state.accnt = data.accnt;
    // The state made here only checks that a report exists; it is not handed to the host.
    if (data.accnt <= 0 || !InitLastRpt(state, uint32_t(data.accnt) * kReconRptRange)) {
        if (host)
            host->warn(kReconWarnNoReport, 0);
        return;
    }
    if (host) {
        PrintingScope printing;
        const Accnt* account = accountOf(data.accnt);
        const PendingListViewModeScope kind(
            {kReconLastReportMode, account ? account->name : QString(), false, {}});
        host->printLastReport(data, false);
    }
}
