// Filling a transaction list from the store: the strategy whose key narrows the fetch most (a set of
// headers, a name, an item, an account, or the date), the store predicates that narrow each fetch, the
// quick tests on each fetched line, the full line test, and the inventory cost lines of item lines.

#include "transactions/txlist/TxList.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Memory.h"
#include "core/base/Progress.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/ItemHistHooks.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "records/TargetRows.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "store/Store.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/CashBasis.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TxListSort.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <deque>
#include <iterator>
#include <optional>

namespace {

const QString kTargs = QStringLiteral("targs");
const QString kMasters = QStringLiteral("masters");

// Progress is reported in steps of this many lines, so that a long fetch does not turn the event loop
// once per line.
constexpr int kProgressStep = 256;

using store::Predicate;

// The search's progress window; closing it is guaranteed.
class Working {
public:
    explicit Working(const char* titleKey) {
        DoWorking(GetTotalTargets(), 9, AppServices::localizedString(QString::fromLatin1(titleKey)));
    }
    ~Working() { EndWorking(); }
    // False when the user stopped the search.
    bool step() {
        if (++pending_ < kProgressStep) {
            return true;
        }
        const int n = pending_;
        pending_ = 0;
        return Percent(n);
    }

private:
    int pending_ = 0;
};

void addCommonCriteria(QList<Predicate>& p, const TCritType& c) {
    if (c.postingFilter == 2) {
        p << Predicate::format(QStringLiteral("noPost == NO"));
    } else if (c.postingFilter == 1) {
        p << Predicate::format(QStringLiteral("noPost != NO"));
    }
    if (c.noEstimates) {
        p << Predicate::format(QStringLiteral("isEstimate == NO"));
    }
    if (c.jobLinesOnly) {
        p << JobLinesPredicate();
    }
    if (c.noNonPostingSales) {
        p << Predicate::format(QStringLiteral("(noPost == NO OR isSale == NO)"));
    }
    if (c.receivedFilter == 2) {
        p << Predicate::format(QStringLiteral("received != NO"));
    } else if (c.receivedFilter == 1) {
        p << Predicate::format(QStringLiteral("received == NO"));
    }
    if (c.clearedFilter == 2) {
        p << Predicate::format(QStringLiteral("cleared == %d"), {qint64(2)});
    } else if (c.clearedFilter == 1) {
        p << Predicate::format(QStringLiteral("cleared != %d"), {qint64(2)});
    }
    if (c.toPrintFilter == 2) {
        p << Predicate::format(QStringLiteral("toPrint != NO"));
    } else if (c.toPrintFilter == 1) {
        p << Predicate::format(QStringLiteral("toPrint == NO"));
    }
    if (c.toEmailFilter == 2) {
        p << Predicate::format(QStringLiteral("toEmail != NO"));
    } else if (c.toEmailFilter == 1) {
        p << Predicate::format(QStringLiteral("toEmail == NO"));
    }
    if (c.activeFilter == 1) {
        p << Predicate::format(QStringLiteral("isActive != NO"));
    } else if (c.activeFilter == 2) {
        p << Predicate::format(QStringLiteral("isActive == NO"));
    }
    if (c.saleOrPurchase == 2) {
        p << Predicate::format(QStringLiteral("isSale != NO"));
    } else if (c.saleOrPurchase == 1) {
        p << Predicate::format(QStringLiteral("isPurchase != NO"))
          << Predicate::format(QStringLiteral("isItemRcpt == NO"));
    }
    if (c.finChrgFilter == 2) {
        p << Predicate::format(QStringLiteral("isFinChrg != NO"));
    } else if (c.finChrgFilter == 1) {
        p << Predicate::format(QStringLiteral("isFinChrg == NO"));
    }
    if (c.srcFilter == 2) {
        p << Predicate::format(QStringLiteral("isSource == NO"));
    } else if (c.srcFilter == 1) {
        p << Predicate::format(QStringLiteral("isSource != NO"));
    }
    if (!c.hasOpenAsOf) {
        if (c.paidFilter == 1) {
            p << Predicate::format(QStringLiteral("paid != NO"));
        } else if (c.paidFilter == 2) {
            p << Predicate::format(QStringLiteral("paid == NO"));
        }
    }
    if (c.excludeTarget != 0) {
        p << Predicate::format(QStringLiteral("recNum != %d"), {qint64(c.excludeTarget)});
    }
    if (c.dateFrom.Get() != 0) {
        p << Predicate::format(QStringLiteral("date >= %@"), {DateToStore(c.dateFrom)});
    }
    if (c.excludeMaster != 0) {
        p << Predicate::format(QStringLiteral("masterMO.recNum != %d"), {qint64(c.excludeMaster)});
    }
    // A line whose memo lacks the text fails the line test: the store need not hand it on. The store's
    // case folding matches at least what the line test's does, which still decides.
    if (!c.memo.isEmpty()) {
        p << Predicate::format(QStringLiteral("memo CONTAINS[c] %@"), {c.memo});
    }
}

bool inFetchOrder(uint8_t sortBy, std::initializer_list<int> orders) {
    return std::find(orders.begin(), orders.end(), int(sortBy)) != orders.end();
}

// How a fetch reads its lines: as store objects, as values of every field, or narrow (no texts but
// those the criteria test).
enum class LineRead : uint8_t { Objects, Values, Narrow, NarrowWithNotes };

// How a fetch reads its lines, and for a narrow read by declared fields the stored fields it leaves out.
struct LineReading {
    LineRead kind = LineRead::Objects;
    std::optional<QSet<QString>> leftOut;
};

// The fields the search's own steps read besides the line test's: the source flag of the open-balance
// read-ahead; but for the account pass (each line's account is its key, and it adds no cost lines) the
// payroll accounts hidden from some users, the VAT line's other account and the cost lines' posting flag,
// item and cost. A cash filter, an accept or veto procedure or a list that stores its elements (their
// sort keys) reads every field.
LineFields searchFields(const TxList& list, bool accountPass) {
    const TCritType& c = *list.tcrit;
    if (list.filterKind != TxListFilterKind::Plain || c.cashBasis || !list.noStorage || list.acceptProc ||
        list.vetoProc) {
        return LineFields::every();
    }
    LineFields f = LineTestFields(c, accountPass);
    f.add({"isSource"});
    if (!accountPass) {
        f.add({"siblingAccntMO", "isVat", "noPost", "itemMO", "cogsAmount"});
    }
    return f;
}

LineReading lineReadOf(const TxList& list, bool accountPass = false) {
    LineReading r;
    if (!list.narrowRead) {
        r.kind = list.valuesOnly ? LineRead::Values : LineRead::Objects;
        return r;
    }
    r.kind = list.narrowKeepsNotes ? LineRead::NarrowWithNotes : LineRead::Narrow;
    if (!list.readFields || !list.tcrit) {
        return r;
    }
    LineFields read = *list.readFields;
    read |= searchFields(list, accountPass);
    if (read.isEvery()) {
        return r;
    }
    QSet<QString> out;
    for (const QString& key : TargetRowReader::fieldKeys()) {
        if (!read.contains(key)) {
            out.insert(key);
        }
    }
    r.leftOut = std::move(out);
    return r;
}

} // namespace

// The tests' check of declared reads: every stored field holds a value no book holds (the flags all set
// or all clear), and the fields read overwrite theirs.
void PoisonLineFields(Target& line, int variant) {
    using TF = TargetFields;
    const bool set = variant == 1;
    const DateType day(set ? 3 : 29, 7, set ? 77 : 160);
    for (DateType TF::*d :
         {&TF::date, &TF::dueDate, &TF::latestLinkDate, &TF::serviceDate, &TF::billedDate, &TF::thruDate}) {
        line.*d = day;
    }
    const BalType money = DollarType(set ? 777777u : 31u, 77, !set);
    for (BalType TF::*b :
         {&TF::unitPrice, &TF::amount, &TF::quantity, &TF::openBalance, &TF::openQty, &TF::vatAmount,
          &TF::markup, &TF::nomTotal, &TF::yearToDate, &TF::wageBase, &TF::cogsAmount}) {
        line.*b = money;
    }
    const int16_t key = set ? 30001 : 29999;
    for (int16_t TF::*k : {&TF::accnt, &TF::clas, &TF::name, &TF::item, &TF::payMeth, &TF::siblingAccnt,
                           &TF::siblingName, &TF::view, &TF::vatCode, &TF::payItem}) {
        line.*k = key;
    }
    for (int32_t TF::*k : {&TF::documentNum, &TF::thisTarg, &TF::nextTarg}) {
        line.*k = set ? 2000000001 : 1999999999;
    }
    line.isReimb = set ? 3 : 1;
    line.cleared = set ? 3 : 1;
    const QString text = set ? QStringLiteral("~unread~") : QStringLiteral("zz unread");
    for (QString* t : {&line.document, &line.memo, &line.uom, &line.other2, &line.other3}) {
        *t = text;
    }
    line.custFieldData.fill(text);
    line.reconcileDate = QDateTime(QDate(set ? 1977 : 2060, 7, 3), QTime(1, 2));
    for (bool TF::*b : {&TF::isAppliedDiscount,
                        &TF::manualVat,
                        &TF::isEstimate,
                        &TF::isVatPurchase,
                        &TF::isBeginBal,
                        &TF::hasPayItem,
                        &TF::isFinChrg,
                        &TF::isItemRcpt,
                        &TF::received,
                        &TF::isValAdj,
                        &TF::isReceipt,
                        &TF::isPurchOrd,
                        &TF::isSale,
                        &TF::isVat,
                        &TF::transIsArOrAp,
                        &TF::isPurchase,
                        &TF::isTaxable,
                        &TF::noPost,
                        &TF::toPrint,
                        &TF::isDeposited,
                        &TF::isDiscount,
                        &TF::isTransTax,
                        &TF::isSplit,
                        &TF::isSource,
                        &TF::paid,
                        &TF::usesBilledDate,
                        &TF::overridden,
                        &TF::liabCarryover,
                        &TF::majorPayItem,
                        &TF::unrecordedLiab,
                        &TF::minorPayItem,
                        &TF::manuallyClosed,
                        &TF::dontPrintTarg,
                        &TF::toEmail,
                        &TF::isActive,
                        &TF::isLCB,
                        &TF::isCCFee,
                        &TF::itemFromEst}) {
        line.*b = set;
    }
}

namespace {

// The stored line fields a narrow read leaves out: texts, the amounts kept as text that no line test
// or summary reads, and the editor. A text the criteria test is read.
QSet<QString> narrowLeftOut(const TCritType& c, bool keepNotes) {
    QSet<QString> out{
        QStringLiteral("memo"),         QStringLiteral("document"),      QStringLiteral("uom"),
        QStringLiteral("other2"),       QStringLiteral("other3"),        QStringLiteral("markup"),
        QStringLiteral("nomTotal"),     QStringLiteral("yearToDate"),    QStringLiteral("wageBase"),
        QStringLiteral("lastEditByMO"), QStringLiteral("reconcileDate"), QStringLiteral("serviceDate")};
    for (int k = 0; k < 5; ++k) {
        if (c.custFields[size_t(15 + k)].isEmpty()) {
            out.insert(QStringLiteral("custFieldData%1").arg(k));
        }
    }
    if (keepNotes || !c.memo.isEmpty()) {
        out.remove(QStringLiteral("memo"));
    }
    if (keepNotes || !c.docFrom.isEmpty() || c.docNumHasDigits) {
        out.remove(QStringLiteral("document"));
    }
    return out;
}

void fillAbsentTexts(Target& line) {
    for (QString* text :
         {&line.document, &line.memo, &line.uom, &line.other2, &line.other3, &line.workText}) {
        if (text->isNull()) {
            *text = EmptyText();
        }
    }
    for (QString& text : line.custFieldData) {
        if (text.isNull()) {
            text = EmptyText();
        }
    }
}

// One fetch of lines, stepped line by line. The lines come by a typed row read (no object per line);
// their own and their headers' record numbers enter the store's map as a fetch of their objects would
// put them there.
class LineFetch {
public:
    // Unordered, the store skips a sort over joined tables; the lines are sorted once they are listed.
    // Lines that only reach the procedures come in the strategy's order.
    LineFetch(TFConnection& connection, const TCritType& crit, int16_t order, const QString& keyTemplate,
              bool ordered, const LineReading& reading, const QList<Predicate>& extra = {})
        : context_(connection.managedObjectContext()), connection_(connection),
          holdMasters_(CritUsesMaster(crit)), openAsOf_(crit.paidFilter != 0 && crit.hasOpenAsOf) {
        const LineRead read = reading.kind;
        const bool narrow = read == LineRead::Narrow || read == LineRead::NarrowWithNotes;
        if (narrow && context_) {
            reader_.emplace(context_->model(), reading.leftOut
                                                   ? *reading.leftOut
                                                   : narrowLeftOut(crit, read == LineRead::NarrowWithNotes));
            fresh_.emplace();
            if (reading.leftOut && LineFieldsCheck() != 0) {
                PoisonLineFields(*fresh_, LineFieldsCheck());
            }
            // Nothing is read ahead for these lines: they reach the procedures as the store hands them on.
            streams_ = !holdMasters_ && !openAsOf_;
        } else if (read == LineRead::Values && context_) {
            reader_.emplace(context_->model());
        } else {
            cursor_.emplace(connection, kTargs);
        }
        if (!keyTemplate.isEmpty()) {
            predicates_ << Predicate::format(keyTemplate);
        }
        addCommonCriteria(predicates_, crit);
        predicates_ << extra;
        if (crit.dateFrom.Get() != 0 && crit.dateTo.Get() != 0) {
            // A line after the range ends its key: the store need not read past it.
            predicates_ << Predicate::format(QStringLiteral("date <= %@"), {DateToStore(crit.dateTo)});
        }
        // The procedures of a narrow read take each line on its own (they add lines up, or sort them
        // themselves): the store's order serves and spares a sort of every line.
        if (ordered && !narrow) {
            SetTargOrder(*this, order, true);
        }
    }
    void AddOrderBy(const QString& key, bool ascending) {
        sort_.push_back(store::SortDescriptor{key, ascending, {}});
    }
    // Runs the fetch again with the key's store object.
    void setKey(const QString& variable, const store::ObjectPtr& object) {
        variables_.insert(variable, QVariant::fromValue(object));
        fetched_ = false;
    }
    // Hands each line to `each` until it answers false; false when it did.
    bool forEach(const std::function<bool(Target&, uint32_t)>& each) {
        if (!streams_ && cursor_) {
            Target line;
            uint32_t recNum = 0;
            while (next(line, recNum)) {
                if (!each(line, recNum)) {
                    return false;
                }
            }
            return true;
        }
        if (!streams_) {
            if (!fetched_) {
                run();
            }
            // Each held line is handed on where it is held, and let go once handed on.
            while (!lines_.empty()) {
                const bool going = each(lines_.front().second, lines_.front().first);
                lines_.pop_front();
                if (!going) {
                    return false;
                }
            }
            return true;
        }
        bool going = true;
        Target line;
        readRows(
            [&](Target& read, uint32_t recNum) {
                if (going) {
                    going = each(read, recNum);
                }
            },
            &*fresh_, &line);
        variables_.clear();
        return going;
    }
    // The next line; false at the end.
    bool next(Target& line, uint32_t& recNum) {
        if (cursor_) {
            return nextObject(line, recNum);
        }
        if (!fetched_) {
            run();
        }
        if (lines_.empty()) {
            return false;
        }
        recNum = lines_.front().first;
        line = lines_.front().second;
        // A line handed on is not held any longer.
        lines_.pop_front();
        return true;
    }

private:
    // Lines as store objects, which stay loaded for the procedures' later reads.
    bool nextObject(Target& line, uint32_t& recNum) {
        if (!fetched_) {
            fetched_ = true;
            cursor_->predicates = predicates_;
            for (const store::SortDescriptor& d : sort_) {
                cursor_->AddOrderBy(d.keyPath, d.ascending);
            }
            // Each line names its header's record number, learnt in a few narrow reads; the headers
            // themselves come along when the criteria test them.
            if (holdMasters_) {
                cursor_->SetRelationshipKeyPathsForPrefetching({QStringLiteral("masterMO")});
            } else {
                cursor_->SetRelationshipKeyPathsForRecNums({QStringLiteral("masterMO")});
            }
        }
        if (!variables_.isEmpty()) {
            cursor_->substitutionVariables = variables_;
            variables_.clear();
        }
        if (cursor_->Step() != 0) {
            return false;
        }
        const store::ObjectPtr& o = cursor_->current();
        // Every stored field is read again; the memory-only form is that of a real line.
        Target_Entity2Object(*o, line);
        line.vTargKind = 0;
        recNum = uint32_t(o->value(u"recNum").toUInt());
        return true;
    }
    void run() {
        fetched_ = true;
        if (!context_ || !reader_) {
            lines_.clear();
            masters_.clear();
            return;
        }
        std::vector<store::ObjectId> masterIds;
        // Each row is read into the line held for it.
        const auto keep = [this](Target&, uint32_t recNum) { lines_.back().first = recNum; };
        const Target* fresh = fresh_ ? &*fresh_ : nullptr;
        bool ok = readRows(keep, fresh, nullptr, &masterIds, true);
        // Related entries the store's map did not know yet are learnt once, and the rows read again.
        if (ok && reader_->learnMissing(*context_)) {
            ok = readRows(keep, fresh, nullptr, &masterIds, true);
        }
        if (!ok) {
            lines_.clear();
            return;
        }
        variables_.clear();
        loadMasters(masterIds);
        if (openAsOf_) {
            // The open-balance test reads each source line's links: read them all ahead in a few fetches.
            std::vector<uint32_t> sources;
            for (const auto& [recNum, line] : lines_) {
                if (line.isSource && line.master > 0) {
                    sources.push_back(uint32_t(line.master));
                }
            }
            openLinks_.reset();
            openLinks_ = std::make_unique<DatedOpenBalanceLinks>(connection_, sources);
        }
    }
    // Reads the rows and hands each line on. With `fresh`, each row is read into `reuse` reset to it,
    // and a related entry the store's map does not know is learnt at once (the row is read again). With
    // `hold`, each row is read into a line added to the held ones instead.
    bool readRows(const std::function<void(Target&, uint32_t)>& take, const Target* fresh, Target* reuse,
                  std::vector<store::ObjectId>* masterIds = nullptr, bool hold = false) {
        lines_.clear();
        masters_.clear();
        if (masterIds) {
            masterIds->clear();
        }
        if (!context_ || !reader_) {
            return false;
        }
        store::FetchRequest request(kTargs);
        const Predicate all = predicates_.isEmpty() ? Predicate() : Predicate::andOf(predicates_);
        request.predicate = variables_.isEmpty() ? all : all.substituted(variables_);
        request.sort = sort_;
        request.propertiesToFetch = reader_->columns();
        store::RecNumMappings& numbers = context_->store().recNumMappings();
        int32_t lastMaster = 0;
        store::ObjectId lastMasterId;
        store::Error error;
        const bool ok = store::fetchRows(
            *context_, request,
            [&](const store::FetchedRow& row) {
                std::optional<Target> own;
                if (hold) {
                    if (fresh) {
                        lines_.emplace_back(0, *fresh);
                    } else {
                        lines_.emplace_back();
                    }
                } else if (!reuse) {
                    own.emplace();
                }
                Target& line = hold ? lines_.back().second : reuse ? *reuse : *own;
                if (fresh) {
                    // As a line made for the row: the copy keeps the working count.
                    if (!hold) {
                        line = *fresh;
                    }
                    line.workCount = fresh->workCount;
                    reader_->read(row, line, context_);
                    if (reader_->learnMissing(*context_)) {
                        line = *fresh;
                        line.workCount = fresh->workCount;
                        reader_->read(row, line, context_);
                    }
                } else {
                    reader_->read(row, line, context_);
                }
                line.vTargKind = 0;
                if (hold) {
                    // As a copy of the line would hold it: no absent text.
                    fillAbsentTexts(line);
                }
                const auto recNum = uint32_t(line.recNum);
                if (const store::ObjectId id = reader_->lineId(row);
                    !streams_ && recNum != 0 && !id.isTemporary()) {
                    numbers.set(kTargs, recNum, id);
                }
                // The lines of one header mostly come one after another: its number enters the map once
                // per run of them.
                if (const store::ObjectId id = reader_->masterId(row);
                    line.master > 0 && !id.isNull() && !id.isTemporary() &&
                    (line.master != lastMaster || id != lastMasterId)) {
                    numbers.set(kMasters, uint32_t(line.master), id);
                    lastMaster = line.master;
                    lastMasterId = id;
                    if (holdMasters_ && masterIds) {
                        masterIds->push_back(id);
                    }
                }
                take(line, recNum);
            },
            &error);
        if (!ok) {
            DebugNSPrint(QStringLiteral("Lines could not be read: %1\n").arg(error.description()));
        }
        return ok;
    }
    // The criteria test the headers: they come in a few fetches and stay while the lines are walked.
    void loadMasters(std::vector<store::ObjectId>& ids) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        constexpr size_t kPerFetch = 500;
        for (size_t at = 0; at < ids.size(); at += kPerFetch) {
            QVariantList wanted;
            for (size_t i = at; i < std::min(ids.size(), at + kPerFetch); ++i) {
                if (store::ObjectPtr held = context_->registeredObject(ids[i]); held && !held->isFault()) {
                    masters_.push_back(std::move(held));
                } else {
                    wanted.push_back(QVariant::fromValue(ids[i]));
                }
            }
            if (wanted.isEmpty()) {
                continue;
            }
            store::Error error;
            std::vector<store::ObjectPtr> some =
                context_->fetch(store::FetchRequest(kMasters, Predicate::format(QStringLiteral("self IN %@"),
                                                                                {QVariant(wanted)})),
                                &error);
            masters_.insert(masters_.end(), some.begin(), some.end());
        }
    }

    store::Context* context_;
    TFConnection& connection_;
    bool holdMasters_;
    bool openAsOf_;
    std::unique_ptr<DatedOpenBalanceLinks> openLinks_;
    std::optional<TargetRowReader> reader_;
    std::optional<DatabaseDBKeyWithRecNum> cursor_;
    // Streamed lines are not looked up by their numbers later (their headers are): the map of every
    // line is spared an entry each.
    bool streams_ = false;
    // A narrow read's lines start from this one (the fields it leaves out keep these values).
    std::optional<Target> fresh_;
    QList<Predicate> predicates_;
    QList<store::SortDescriptor> sort_;
    QVariantMap variables_;
    bool fetched_ = false;
    // A deque: growing it moves no line already held (a line is copied, not moved).
    std::deque<std::pair<uint32_t, Target>> lines_;
    std::vector<store::ObjectPtr> masters_;
};

uint32_t highest(int16_t listId) {
    EdListType* l = EdListTypeToList(listId);
    return l ? uint32_t(std::max<int32_t>(l->HighestUsedRecNum(), 0)) : 0;
}

int32_t firstBit(const TFBitMap& bits, int32_t from) {
    for (int32_t r = std::max(from, 1); r < bits.size(); ++r) {
        if (bits.GetBit(r)) {
            return r;
        }
    }
    return -1;
}

// The keys a keyed search visits: a single entry, the entries of a kind in the sorted index, the
// entries of a bit set, or every record number.
class KeyWalk {
public:
    // kindOf answers an entry's kind (or type) for the walk by kind; none when the criterion has no kind.
    KeyWalk(int16_t listId, const EdListCritType& crit, int32_t firstKindPosition,
            std::function<bool(int16_t)> sameKind)
        : listId_(listId), crit_(crit), sameKind_(std::move(sameKind)) {
        if (crit.crit != 0) {
            current_ = crit.crit;
            single_ = true;
        } else if (sameKind_) {
            position_ = firstKindPosition;
            current_ = position_ > 0 ? SortedIndexEntry(listId, position_) : 0;
            if (current_ != 0 && !sameKind_(current_)) {
                current_ = 0;
            }
        } else if (crit.bitMap) {
            current_ = firstBit(*crit.bitMap, 1);
            current_ = current_ < 0 ? 0 : current_;
        } else {
            current_ = 1;
        }
        if (uint32_t(current_) > highest(listId)) {
            current_ = 0;
        }
    }
    int32_t current() const { return current_; }
    void next() {
        if (single_ || current_ == 0) {
            current_ = 0;
            return;
        }
        if (sameKind_) {
            ++position_;
            const int16_t r = SortedIndexEntry(listId_, position_);
            current_ = r != 0 && sameKind_(r) ? r : 0;
            return;
        }
        if (crit_.bitMap) {
            const int32_t r = firstBit(*crit_.bitMap, current_ + 1);
            current_ = r < 0 ? 0 : r;
        } else {
            ++current_;
        }
        if (uint32_t(current_) > highest(listId_)) {
            current_ = 0;
        }
    }

private:
    int16_t listId_;
    const EdListCritType& crit_;
    std::function<bool(int16_t)> sameKind_;
    int32_t current_ = 0;
    int32_t position_ = 0;
    bool single_ = false;
};

store::ObjectPtr keyObject(TFConnection& connection, const QString& entity, int32_t recNum) {
    store::Context* context = connection.managedObjectContext();
    return context ? RecNumToObject(entity, *context, recNum) : nullptr;
}

bool isInventoryPart(int16_t item) {
    const Item* i = item != 0 ? ListItem(item) : nullptr;
    return i && i->type == kItemTypeInventory;
}

bool hasDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool payrollAccount(int16_t accnt) {
    const Accnt* a = ListAccnt(accnt);
    return a && a->isPayrollAccount;
}

// The tests every per-line step makes first; a failure sends nothing and offers no cost lines.
bool quickTestsFail(const TCritType& c, const Target& line, bool billingNameToo) {
    if (SkipTarget(line, c)) {
        return true;
    }
    if (c.billingStatus >= 1 && c.billingStatus <= 3 && line.isReimb != c.billingStatus - 1) {
        return true;
    }
    if (c.paidFilter != 0 && !c.hasOpenAsOf && ((c.paidFilter == 1) != line.paid)) {
        return true;
    }
    return c.billingStatus >= 10 && !(TCritCheckBillingStatusUsingBits(c, line) &&
                                      (!billingNameToo || TCritCheckBillingStatusUsingName(c, line)));
}

// The lines the cash-basis portions change (those of invoices and bills, discounts, and the lines of
// receivable and payable accounts or of no account), or the lines a cash-flow search nets (those of the
// netted accounts or of no account).
Predicate changedLines(TFConnection& connection, TxListFilterKind kind) {
    QVariantList accounts;
    const bool cash = kind == TxListFilterKind::CashBasis;
    for (int16_t r : cash ? CashPortionAccnts(connection) : CashFlowNettedAccnts(connection)) {
        accounts.push_back(qint64(r));
    }
    return Predicate::format(
        cash ? QStringLiteral(
                   "(transIsArOrAp != NO OR isDiscount != NO OR isAppliedDiscount != NO OR accntMO == "
                   "nil OR accntMO.recNum IN %@)")
             : QStringLiteral("(accntMO == nil OR accntMO.recNum IN %@)"),
        {QVariant(accounts)});
}

std::optional<int16_t> taxLineOf(int16_t accnt) {
    return LineTestHooks().detailTaxLine(accnt);
}

// Whether a line's amount and its account's tax line pass the filter's amount rule and tax line, of
// those the search checks.
bool amountAndTaxLineFit(const TCritType& c, bool checkAmount, bool checkTaxLine, BalType amount,
                         int16_t accnt) {
    if (checkAmount && !CheckAmount(amount, c.amountRule, c.amount)) {
        return false;
    }
    return !checkTaxLine || taxLineOf(accnt) == std::optional<int16_t>(c.taxLine);
}

} // namespace

int& LineFieldsCheck() {
    static int variant = 0;
    return variant;
}

void TxList::SearchTrans() {
    TCritType& c = *tcrit;
    clearItems();
    keySize = TxListKeySize(c.sortBy);
    keys.clear();
    if (keySize != 0 && !noStorage) {
        try {
            keys.assign(size_t(capacity + 1) * keySize, 0);
        } catch (const std::bad_alloc&) {
            MemFailContinue();
            failed = true;
            return;
        }
    }
    inFetchOrder = isSorted = c.sortBy == 0;
    SetSortNeeds(*this);
    registerMode = c.registerMode;
    hasRunningBal = false;
    if (filterKind == TxListFilterKind::CashBasis) {
        // Lines are dated by their payments later: the fetch takes every date.
        c.cashBasis = true;
        c.cashFrom = c.dateFrom;
        c.cashTo = c.dateTo;
        if (c.cashFrom.Get() == 0 && c.cashTo.Get() == 0) {
            c.cashTo = HighDate();
        }
        c.lineDateFrom = DateType();
        c.dateFrom = DateType();
        c.dateTo = DateType();
    }

    SearchState state;
    state.dateLow = c.dateFrom;
    state.dateHigh = c.dateTo;
    state.filterMode = bool(filterProc);
    state.checkTaxLine = c.taxLine != kNoTaxLineTest;
    state.checkDate = c.dateFrom.Get() != 0;
    state.checkAmount = !c.amount.IsEmpty();
    state.checkAccnt = CritTypeUsed(c.accntCrit);
    state.checkAccntType = c.accntCrit.types != 0;
    state.checkName = CritTypeUsed(c.nameCrit);
    state.checkNameKind = c.nameCrit.types != 0;
    state.checkItem = CritTypeUsed(c.itemCrit);
    state.checkItemKind = c.itemCrit.types != 0;
    state.dupName = c.dupSourceName;
    state.wantCostLines = !c.plainLinesOnly;

    const bool accountKeyed =
        c.accntCrit.crit != 0 || c.accntCrit.bitMap || (c.accntCrit.types >= 1 && c.accntCrit.types <= 9);
    if (c.masters && !c.masters->empty()) {
        lastStrategy = Strategy::Master;
        SearchTxListByMaster(state);
    } else if ((c.nameCrit.crit != 0 || c.billingStatus >= 10) && !c.dupSourceName && !c.cashBasis) {
        lastStrategy = Strategy::Name;
        SearchTxListByName(state);
    } else if ((c.itemCrit.crit != 0 || searchItems) && !c.cashBasis) {
        lastStrategy = Strategy::Item;
        SearchTxListByItem(state, false);
    } else if (accountKeyed && !c.cashBasis) {
        lastStrategy = Strategy::Accnt;
        SearchTxListByAccnt(state);
    } else if (c.dateFrom.Get() == 0 && CritUsesMaster(c)) {
        lastStrategy = Strategy::Master;
        SearchTxListByMaster(state);
    } else {
        lastStrategy = Strategy::Date;
        SearchTxListByDate(state);
    }
    // The maker delivered the other lines once: a later search reads them all.
    cashPortionsOnly = false;
    if (failed) {
        return;
    }
    if (c.linkMaster != 0 || c.linkTarget != 0) {
        AddLinkedTargs(c.linkMaster, c.linkTarget, c.linkTypes);
    }
    // The store breaks ties by account and amount where the lists break them by record number, so a
    // list is always sorted once: later updates find their places by binary search. Registers also get
    // their running balances here.
    if (tcrit->sortBy != 0) {
        isSorted = false;
        SortTxList(*this);
    }
    tell(kTxListMsgFiltered, nullptr, int32_t(count));
}

// ---- Headers

void TxList::SearchTxListByMaster(SearchState& state) {
    state.message = kTxListMsgTargRead;
    inFetchOrder = true;
    isSorted = false;
    hasRunningBal = false;
    store::Context* context = connection ? connection->managedObjectContext() : nullptr;
    if (!context) {
        return;
    }
    const TCritType& c = *tcrit;
    // Headers and their lines come in two fetches; the lines are then walked in chain order.
    QList<Predicate> headerPredicates;
    QVariantList wanted;
    if (c.masters && !c.masters->empty()) {
        for (uint32_t m : *c.masters) {
            wanted.push_back(qint64(m));
        }
        headerPredicates << Predicate::format(QStringLiteral("recNum IN %@"), {QVariant(wanted)});
    }
    store::FetchRequest headerRequest(
        kMasters, headerPredicates.isEmpty() ? Predicate() : Predicate::andOf(headerPredicates));
    headerRequest.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
    store::Error error;
    const std::vector<store::ObjectPtr> headerObjects = context->fetch(headerRequest, &error);
    // The lines of the headers read, by the headers themselves: the store looks them up by its key.
    QVariantList headerIds;
    headerIds.reserve(qsizetype(headerObjects.size()));
    for (const store::ObjectPtr& o : headerObjects) {
        headerIds.push_back(QVariant::fromValue(o));
    }
    // In the order of the header index, so that the store reads what the index finds without a sort
    // of whole lines and without reading every line of the file in key order.
    store::FetchRequest lineRequest(kTargs);
    if (!wanted.isEmpty()) {
        lineRequest.predicate = Predicate::format(QStringLiteral("masterMO IN %@"), {QVariant(headerIds)});
        lineRequest.sort = {store::SortDescriptor{QStringLiteral("masterMO"), true, QString()}};
    }
    const std::vector<store::ObjectPtr> lineObjects = context->fetch(lineRequest, &error);
    std::vector<Target> lines(lineObjects.size());
    QHash<uint32_t, size_t> lineAt;
    lineAt.reserve(qsizetype(lineObjects.size()));
    for (size_t k = 0; k < lineObjects.size(); ++k) {
        Target_Entity2Object(*lineObjects[k], lines[k]);
        lineAt.insert(lineObjects[k]->value(u"recNum").toUInt(), k);
    }
    // Read once their lines are loaded, the headers name their first lines without a fetch each. The
    // walk needs a header's date and first line; the whole header only when the criteria test more.
    const bool wholeHeaders = CritUsesMaster(c);
    struct HeaderAt {
        size_t whole;
        DateType date;
        int32_t firstTarg;
    };
    std::vector<Master> whole;
    QHash<uint32_t, HeaderAt> headers;
    headers.reserve(qsizetype(headerObjects.size()));
    std::vector<uint32_t> order;
    order.reserve(headerObjects.size());
    for (const store::ObjectPtr& o : headerObjects) {
        const RecordEntity::ObjectSource source(*o);
        const auto recNum = uint32_t(RecordEntity::ReadInt(source, u"recNum"));
        HeaderAt at{whole.size(), DateType(), 0};
        if (wholeHeaders) {
            Master_Entity2Object(*o, whole.emplace_back());
        } else {
            at.date = RecordEntity::ReadDay(source, u"date");
            at.firstTarg = source.relRecNum(u"firstTargMO");
        }
        headers.insert(recNum, at);
        order.push_back(recNum);
    }
    if (c.masters && !c.masters->empty()) {
        order.assign(c.masters->begin(), c.masters->end());
    }
    Master dated;
    for (uint32_t recNum : order) {
        auto h = headers.constFind(recNum);
        if (h == headers.constEnd()) {
            // A header of the set that is gone ends the search.
            return;
        }
        if (!wholeHeaders) {
            dated.date = h->date;
            dated.firstTarg = h->firstTarg;
        }
        const Master& header = wholeHeaders ? whole[h->whole] : dated;
        const int16_t skip = CritSkipMaster(c, header);
        if (!(skip > 0 || (state.filterMode && skip == -1))) {
            continue;
        }
        uint32_t next = uint32_t(header.firstTarg);
        bool first = true;
        int guard = 0;
        while (next != 0 && ++guard < 100000) {
            auto found = lineAt.constFind(next);
            if (found == lineAt.constEnd()) {
                break;
            }
            Target& line = lines[*found];
            const uint32_t lineRecNum = next;
            next = uint32_t(line.nextTarg);
            const bool wasFirst = first;
            first = false;
            if (c.srcFilter == 1 && !(wasFirst && line.isSource)) {
                break;
            }
            if (c.srcFilter == 2 && line.isSource) {
                continue;
            }
            const int16_t code = TargInCrit(*connection, line, lineRecNum, c, &header, nullptr, nullptr);
            if (code > 0 || (state.filterMode && code >= -4 && code <= -1)) {
                if (!SendTargToList(state, line, lineRecNum)) {
                    return;
                }
            }
            if (state.wantCostLines && (code > 0 || (code >= -4 && code <= -2)) &&
                isInventoryPart(line.item) && InvTargsInCrit(line, lineRecNum, c)) {
                if (!TxlAddInvVTargs(state, line, lineRecNum)) {
                    return;
                }
            }
            if (c.srcFilter == 1) {
                break;
            }
        }
    }
}

bool TxList::DoTheThing(const Master&, uint32_t, uint8_t, SearchState&) {
    // The header search walks the lines of each header itself (see SearchTxListByMaster).
    return true;
}

// ---- Names

void TxList::SearchTxListByName(SearchState& state) {
    const TCritType& c = *tcrit;
    inFetchOrder = inFetchOrder || ::inFetchOrder(c.sortBy, {1, 2, 3, 6, 11, 12, 13, 20, 21, 22});
    if (c.sortBy == 10) {
        TF_ERROR(kTxListErrRegisterOrder, c.sortBy, 1);
        inFetchOrder = false;
    }
    isSorted = inFetchOrder;
    Working working("WS_NSEARCHING");
    LineFetch fetch(*connection, c, kTargOrderName, QStringLiteral("nameMO == $NAMEMO"), fetchInOrder(),
                    lineReadOf(*this));
    std::function<bool(int16_t)> sameKind;
    int32_t first = 0;
    if (c.nameCrit.crit == 0 && c.nameCrit.types != 0) {
        const int16_t kind = int16_t(c.nameCrit.types - 1);
        first = FindFirstName(kind);
        sameKind = [kind](int16_t r) {
            const Name* n = ListName(r);
            return n && n->type == kind;
        };
    }
    for (KeyWalk keys(kNamesListID, c.nameCrit, first, sameKind); keys.current() != 0 && !failed;
         keys.next()) {
        state.nameKey = int16_t(keys.current());
        store::ObjectPtr key = keyObject(*connection, QStringLiteral("names"), keys.current());
        if (!key) {
            continue;
        }
        fetch.setKey(QStringLiteral("NAMEMO"), key);
        Target line;
        uint32_t recNum = 0;
        while (fetch.next(line, recNum)) {
            if (!working.step()) {
                failed = true;
                return;
            }
            if (!MaybeNameFillTxList(recNum, line, state)) {
                break;
            }
        }
        if (failed) {
            return;
        }
    }
}

// ---- Items

void TxList::SearchTxListByItem(SearchState& state, bool costLinesOnly) {
    const TCritType& c = *tcrit;
    state.costLinesOnly = costLinesOnly;
    if (!costLinesOnly) {
        inFetchOrder = inFetchOrder || ::inFetchOrder(c.sortBy, {1, 2, 3, 6, 11, 12, 13, 20, 21, 22});
        if (c.sortBy == 10) {
            TF_ERROR(kTxListErrRegisterOrder, c.sortBy, 1);
            inFetchOrder = false;
        }
        isSorted = inFetchOrder;
    } else {
        registerMode = c.registerMode;
        isSorted = false;
    }
    Working working("WS_DSEARCHING");
    LineFetch fetch(*connection, c, kTargOrderItem, QStringLiteral("itemMO == $ITEMMO"), fetchInOrder(),
                    lineReadOf(*this));
    std::function<bool(int16_t)> sameKind;
    int32_t first = 0;
    if (c.itemCrit.crit == 0 && c.itemCrit.types != 0) {
        const int16_t type = int16_t(c.itemCrit.types - 1);
        first = FindFirstItem(type);
        sameKind = [type](int16_t r) {
            const Item* i = ListItem(r);
            return i && i->type == type;
        };
    }
    for (KeyWalk keys(kItemsListID, c.itemCrit, first, sameKind); keys.current() != 0 && !failed;
         keys.next()) {
        state.itemKey = int16_t(keys.current());
        store::ObjectPtr key = keyObject(*connection, QStringLiteral("items"), keys.current());
        if (!key) {
            continue;
        }
        // The slot the next line takes starts with the item and its figures before the period.
        const bool withFigures = searchItems && !noStorage;
        const uint32_t slotIndex = count;
        std::array<BalType, 4> figures;
        if (withFigures) {
            if (c.dateFrom.Get() != 0) {
                DateType before = c.dateFrom;
                DecDate(before);
                ItemHistInvDataOn(*connection, int16_t(keys.current()), before, &figures[0], &figures[1],
                                  &figures[2], &figures[3]);
            } else {
                const Item* it = ListItem(int16_t(keys.current()));
                figures = {QuantityType(), QuantityType(), QuantityType(), it ? it->valOnHand : BalType()};
            }
        }
        const auto putFigures = [&] {
            TxItem slot = item(slotIndex);
            slot.put<int16_t>(18, int16_t(keys.current()));
            for (size_t i = 0; i < figures.size(); ++i) {
                slot.setBalAt(20 + 6 * i, figures[i]);
            }
        };
        if (withFigures) {
            putFigures();
        }
        fetch.setKey(QStringLiteral("ITEMMO"), key);
        Target line;
        uint32_t recNum = 0;
        while (fetch.next(line, recNum)) {
            if (!working.step()) {
                failed = true;
                return;
            }
            if (!MaybeItemFillTxList(recNum, line, state)) {
                break;
            }
        }
        // Adding a line starts its element afresh: the item's first element gets the figures again.
        if (withFigures && count > slotIndex) {
            putFigures();
        }
    }
}

// ---- Accounts

void TxList::SearchTxListByAccnt(SearchState& state) {
    TCritType& c = *tcrit;
    inFetchOrder = inFetchOrder || ::inFetchOrder(c.sortBy, {1, 2, 4, 11, 12, 13, 22, 23});
    if (c.sortBy == 10) {
        registerMode = c.registerMode;
        inFetchOrder = true;
    }
    isSorted = inFetchOrder;
    if (!c.docFrom.isEmpty()) {
        state.checkDocNum = true;
        state.docLow = c.docFrom;
        state.docHigh = c.docTo;
    }
    state.docDigits = c.docNumHasDigits;
    TFBitMap invItems(int32_t(highest(kItemsListID)) + 1);
    {
        Working working("WS_ASEARCHING");
        std::function<bool(int16_t)> sameKind;
        int32_t first = 0;
        if (c.accntCrit.crit == 0 && c.accntCrit.types != 0) {
            const int16_t group = int16_t(c.accntCrit.types - 1);
            first = FindFirstAccnt(group, true);
            sameKind = [group](int16_t r) {
                const Accnt* a = ListAccnt(r);
                return a && DoAccntTypesMatch(a->type, group);
            };
        }
        // Lines of other views never pass here, whatever the mode: the store leaves them out.
        QList<Predicate> views;
        if (c.viewMask != 0) {
            QVariantList wanted;
            for (int16_t v = 1; v <= kLastRegistrableView; ++v) {
                if (TargViewInCritView(v, c.viewMask)) {
                    wanted.push_back(qint64(v));
                }
            }
            views << Predicate::format(QStringLiteral("view IN %@"), {QVariant(wanted)});
        }
        LineFetch fetch(*connection, c, kTargOrderAccnt, QStringLiteral("accntMO == $ACCNT"), fetchInOrder(),
                        lineReadOf(*this, true), views);
        for (KeyWalk keys(kAccntsListID, c.accntCrit, first, sameKind); keys.current() != 0 && !failed;
             keys.next()) {
            state.accntKey = int16_t(keys.current());
            TxlMarkInvItemAccntRefs(invItems, state.accntKey);
            store::ObjectPtr key = keyObject(*connection, QStringLiteral("accounts"), keys.current());
            if (!key) {
                continue;
            }
            fetch.setKey(QStringLiteral("ACCNT"), key);
            fetch.forEach([&](Target& line, uint32_t recNum) {
                if (!working.step()) {
                    failed = true;
                    return false;
                }
                return MaybeAccntFillTxList(recNum, line, state);
            });
            if (failed) {
                return;
            }
        }
    }
    if (failed || !state.wantCostLines) {
        return;
    }
    // The inventory items whose asset or cost account was visited may add cost lines of their own.
    bool any = false;
    for (int32_t r = 1; r < invItems.size(); ++r) {
        if (!invItems.GetBit(r)) {
            continue;
        }
        const Item* i = ListItem(int16_t(r));
        const bool keep =
            i && i->type == kItemTypeInventory &&
            (c.itemCrit.types == 0 || ItemTypeEqualsItemCrit(i->type, int16_t(c.itemCrit.types - 1))) &&
            (c.itemCrit.crit == 0 || c.itemCrit.crit == r) &&
            (TxlAccntInCrit(&c, i->invAccnt) || TxlAccntInCrit(&c, i->cogsAccnt));
        if (keep) {
            any = true;
        } else {
            invItems.ClearBit(r);
        }
    }
    if (!any) {
        return;
    }
    const std::shared_ptr<TFBitMap> ownBits = c.itemCrit.bitMap;
    const int16_t ownSingle = c.itemCrit.crit;
    auto narrowed = std::make_shared<TFBitMap>(invItems);
    if (ownBits) {
        narrowed->And(*ownBits);
    }
    c.itemCrit.bitMap = narrowed;
    c.itemCrit.crit = 0;
    SearchState items = state;
    SearchTxListByItem(items, true);
    c.itemCrit.bitMap = ownBits;
    c.itemCrit.crit = ownSingle;
    isSorted = false;
}

// ---- Dates

void TxList::SearchTxListByDate(SearchState& state) {
    const TCritType& c = *tcrit;
    inFetchOrder = inFetchOrder || ::inFetchOrder(c.sortBy, {0, 1, 2, 3, 6, 10, 11, 12, 13, 20, 21, 22});
    if (c.sortBy == 10) {
        TF_ERROR(kTxListErrRegisterOrder, c.sortBy, 1);
    }
    isSorted = inFetchOrder;
    const bool hidePayroll =
        UsersMgr::sharedInstance().checkCurrentUserForRoles({kAdminRoleType, kPayrollRoleType}) == 0;
    Working working("WS_DSEARCHING");
    LineFetch fetch(*connection, c, kTargOrderDate, QString(), fetchInOrder(), lineReadOf(*this),
                    cashPortionsOnly && filterKind != TxListFilterKind::Plain
                        ? QList<Predicate>{changedLines(*connection, filterKind)}
                        : QList<Predicate>{});
    fetch.forEach([&](Target& line, uint32_t recNum) {
        if (!working.step()) {
            failed = true;
            return false;
        }
        if (hidePayroll && (payrollAccount(line.accnt) || payrollAccount(line.siblingAccnt))) {
            return true;
        }
        return MaybeDateFillTxList(recNum, line, state);
    });
}

// ---- Per-line steps

// The end of the name, item and date steps: the full line test (a late failure still leaves the cost
// lines possible), then the line and its cost lines go to the list.
bool TxList::finishLine(uint32_t recNum, Target& line, SearchState& state, bool send, bool costLines) {
    const TCritType& c = *tcrit;
    if ((send || costLines) && !state.filterMode) {
        const int16_t code = TargInCrit(*connection, line, recNum, c, nullptr, nullptr, nullptr);
        if (code <= 0) {
            if (code >= -4 && code <= -2) {
                send = false;
            } else {
                return true;
            }
        }
        costLines = costLines && isInventoryPart(line.item) && InvTargsInCrit(line, recNum, c);
    }
    bool result = true;
    if (send) {
        result = SendTargToList(state, line, recNum);
    }
    if (result && costLines) {
        return TxlAddInvVTargs(state, line, recNum);
    }
    return result;
}

bool TxList::MaybeDateFillTxList(uint32_t recNum, Target& line, SearchState& state) {
    const TCritType& c = *tcrit;
    if (state.checkDate && !state.filterMode &&
        (line.date.Get() > state.dateHigh.Get() || line.date.Get() < state.dateLow.Get())) {
        return false;
    }
    if (quickTestsFail(c, line, true)) {
        return true;
    }
    if (!state.dupName) {
        if (state.checkName && !DoesELCritMatch(line.name, c.nameCrit)) {
            return true;
        }
        if (state.checkNameKind) {
            const Name* n = ListName(line.name);
            if (!n || n->type + 1 != c.nameCrit.types) {
                return true;
            }
        }
    }
    bool costLines = state.wantCostLines && !line.noPost && !c.plainLinesOnly;
    bool send = true;
    if ((state.checkItem || state.checkItemKind) && !state.filterMode && !TxlItemInCrit(c, line.item)) {
        return true;
    }
    if ((state.checkAccnt || state.checkAccntType) && !state.filterMode) {
        if (!TxlAccntInCrit(&c, line.accnt) &&
            !(line.isVat && state.vatAlt && TxlAccntInCrit(&c, state.altAccnt))) {
            send = false;
        }
        costLines = costLines && isInventoryPart(line.item) && TxlInvAccntsInCrit(c, line.item);
    }
    if (!state.filterMode && send) {
        send = amountAndTaxLineFit(c, state.checkAmount, state.checkTaxLine, line.amount, line.accnt);
    }
    return finishLine(recNum, line, state, send, costLines);
}

bool TxList::MaybeNameFillTxList(uint32_t recNum, Target& line, SearchState& state) {
    const TCritType& c = *tcrit;
    if (line.name != state.nameKey) {
        return false;
    }
    if (state.checkDate && !state.filterMode &&
        (line.date.Get() > state.dateHigh.Get() || line.date.Get() < state.dateLow.Get())) {
        // Lines of a name come by date: the rest of this name is later still.
        return line.date.Get() < state.dateLow.Get();
    }
    if (quickTestsFail(c, line, true)) {
        return true;
    }
    bool costLines = state.wantCostLines && !line.noPost && !c.plainLinesOnly;
    bool send = true;
    if (state.checkItem && !TxlItemInCrit(c, line.item)) {
        return true;
    }
    if ((state.checkAccnt || state.checkAccntType) && !state.filterMode) {
        if (!TxlAccntInCrit(&c, line.accnt)) {
            send = false;
        }
        costLines = costLines && isInventoryPart(line.item) && TxlInvAccntsInCrit(c, line.item);
    }
    if (!state.filterMode && send) {
        send = amountAndTaxLineFit(c, state.checkAmount, state.checkTaxLine, line.amount, line.accnt);
    }
    return finishLine(recNum, line, state, send, costLines);
}

bool TxList::MaybeItemFillTxList(uint32_t recNum, Target& line, SearchState& state) {
    const TCritType& c = *tcrit;
    if (line.item != state.itemKey) {
        return false;
    }
    line.vatAmount = DollarType();
    if (state.checkDate && line.date.Get() < state.dateLow.Get()) {
        return true;
    }
    if (state.checkDate && !state.filterMode && line.date.Get() > state.dateHigh.Get()) {
        return false;
    }
    if (quickTestsFail(c, line, false)) {
        return true;
    }
    bool costLines = state.wantCostLines && !line.noPost && !c.plainLinesOnly;
    bool send = !state.costLinesOnly;
    if (state.checkAccntType) {
        const Accnt* a = ListAccnt(line.accnt);
        if (!a || !DoAccntTypesMatch(a->type, int16_t(c.accntCrit.types - 1))) {
            send = false;
        }
    }
    if (state.checkAccnt && !DoesELCritMatch(line.accnt, c.accntCrit)) {
        send = false;
    }
    if (!state.filterMode && send) {
        send = amountAndTaxLineFit(c, state.checkAmount, state.checkTaxLine, line.amount, line.accnt);
    }
    return finishLine(recNum, line, state, send, costLines);
}

bool TxList::MaybeAccntFillTxList(uint32_t recNum, Target& line, SearchState& state) {
    const TCritType& c = *tcrit;
    if (line.accnt != state.accntKey) {
        return false;
    }
    if (state.checkDate && !state.filterMode &&
        (line.date.Get() > state.dateHigh.Get() || line.date.Get() < state.dateLow.Get())) {
        return line.date.Get() < state.dateLow.Get();
    }
    if (quickTestsFail(c, line, false)) {
        return true;
    }
    if (state.checkDocNum && !(DocCompareNSString(line.document, state.docLow) >= 0 &&
                               DocCompareNSString(line.document, state.docHigh) <= 0)) {
        return true;
    }
    if (state.docDigits && !hasDigit(line.document)) {
        return true;
    }
    if (c.viewMask != 0 && !TargViewInCritView(line.view, c.viewMask)) {
        return true;
    }
    if (!state.filterMode &&
        !amountAndTaxLineFit(c, state.checkAmount, state.checkTaxLine, line.amount, line.accnt)) {
        return true;
    }
    if (c.masters && !c.masters->empty() &&
        std::find(c.masters->begin(), c.masters->end(), uint32_t(line.master)) == c.masters->end()) {
        return true;
    }
    const int16_t code = TargInCrit(*connection, line, recNum, c, nullptr, nullptr, nullptr);
    if (code > 0 || (state.filterMode && code >= -4 && code <= -1)) {
        return SendTargToList(state, line, recNum);
    }
    return true;
}

// ---- Cost lines

bool TxList::TxlAddInvVTargs(SearchState& state, const Target& line, uint32_t recNum) {
    const TCritType& c = *tcrit;
    if (c.plainLinesOnly || !isInventoryPart(line.item)) {
        return true;
    }
    for (int16_t form : {int16_t(2), int16_t(3)}) {
        if (form == 2 && c.noAssetSideLines) {
            continue;
        }
        int16_t accnt = 0;
        BalType amount;
        if (InvCostLine(line, form, accnt, amount) &&
            !TxlMaybeAddVTarg(state, line, recNum, form, accnt, amount)) {
            return false;
        }
    }
    return true;
}

bool TxList::TxlMaybeAddVTarg(SearchState& state, const Target& line, uint32_t recNum, int16_t type,
                              int16_t accnt, BalType amount) {
    const TCritType& c = *tcrit;
    if (!state.filterMode) {
        if (state.checkAccntType) {
            const Accnt* a = ListAccnt(accnt);
            if (accnt == 0 || !a || !DoAccntTypesMatch(a->type, int16_t(c.accntCrit.types - 1))) {
                return true;
            }
        }
        if (state.checkAccnt && !DoesELCritMatch(accnt, c.accntCrit)) {
            return true;
        }
        if (!amountAndTaxLineFit(c, state.checkAmount, state.checkTaxLine, amount, accnt)) {
            return true;
        }
    }
    Target cost;
    if (!TxlMakeVTarg(this, line, type, recNum, cost)) {
        return true;
    }
    return SendTargToList(state, cost, recNum);
}
