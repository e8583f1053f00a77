/*
 * Reads the stored links of a transaction or line, either row by row or grouped by the transaction
 * at the other end. The two cursor classes build their search when constructed and set link on
 * each successful Step, and readAll copies those links into the caller's list. The grouping
 * readers add up the amounts of rows with the same other transaction and type, apart from some
 * types that keep one entry per row. In a grouped list mOne names the other transaction, not the
 * one asked about, so its entries must not be treated as stored rows.
 */
#include "transactions/engine/LinkRead.h"

#include "core/base/ErrorHandler.h"
#include "transactions/engine/TransRecordConvert.h"

#include <algorithm>

namespace {

const QString kLinks = QStringLiteral("links");

store::Predicate masterIs(int64_t master) {
    // A master of -1 leaves the variable $MASTER_RECNUM open in the predicate instead of fixing a
    // number; a line of -1 does the same with $TARGET_MO further down.
    if (master == -1) {
        return store::Predicate::format(QStringLiteral("mOne == $MASTER_RECNUM"));
    }
    return store::Predicate::keyEquals(QStringLiteral("mOne"), master);
}

BalType amountOf(const Link& link) {
    return link.amount ? link.amount->bal() : BalType();
}

void addAmount(Link& to, const BalType& amount) {
    // A link without an amount counts as a default BalType. The link gets a new amounts object;
    // the old one is not changed in place.
    to.amount = RecordAmounts::make(BalAdd(amountOf(to), amount));
}

std::shared_ptr<Link> linkFrom(const store::ObjectPtr& object) {
    auto link = Link::link();
    // A null object, or one whose data cannot be loaded, gives a new link with its defaults and
    // not a null pointer, so callers use the result without a test.
    if (object && object->fireFault()) {
        Link_Entity2Object(*object, *link);
        link->recNum = int32_t(object->value(u"recNum").toLongLong());
    }
    return link;
}

} // namespace

store::Predicate LinkTypeBitsPredicate(uint32_t bits) {
    // Parsed once: every read of a transaction's links asks for it. A predicate is never changed.
    static const store::Predicate anyType = store::Predicate::format(QStringLiteral("type != %d"), {0});
    QList<store::Predicate> parts;
    parts << anyType;
    // Neither 0 nor the full mask narrows the types; only type 0 is then left out.
    if (bits != 0 && bits != kAllLinkTypes) {
        QList<store::Predicate> any;
        for (int16_t type : kValidLinkTypes) {
            // Bit n stands for type n: a mask of 6 has bits 1 and 2 set and asks for types 1 and
            // 2, as far as they are listed as valid.
            if (bits & (1u << type)) {
                any << store::Predicate::format(QStringLiteral("type == %d"), {int(type)});
            }
        }
        if (!any.isEmpty()) {
            parts << store::Predicate::orOf(any);
        }
    }
    return store::Predicate::andOf(parts);
}

store::Predicate InternalLinkFilter() {
    // Parsed once, as above.
    static const store::Predicate filter = store::Predicate::format(
        QStringLiteral("((type != %d AND type != %d AND type != %d AND type != %d AND type != %d) OR "
                       "tOneIsSource != NO)"),
        {int(kLinkPaymentItemCredit), int(kLinkDiscountCreditLine), int(kLinkCreditLine),
         int(kLinkBillCreditLine), int(kLinkCreditLineToDiscount)});
    return filter;
}

DBReadLinksTarg2Trans::DBReadLinksTarg2Trans(TFConnection& connection, int64_t master, uint32_t bits)
    : DatabaseDBKeyWithRecNum(connection, kLinks) {
    // The internal link filter belongs to reads of a whole transaction. The search by line below
    // does without it, so it also returns rows of those five types that do not start at a source
    // line.
    predicates << masterIs(master) << LinkTypeBitsPredicate(bits) << InternalLinkFilter();
    AddOrderBy(QStringLiteral("mOne"), true);
}

int DBReadLinksTarg2Trans::Step() {
    const int result = DatabaseDBKeyWithRecNum::Step();
    if (result == 0) {
        // The link is replaced only when a row was read, so after the last Step it still holds the
        // previous row.
        link = linkFrom(current());
    }
    return result;
}

DBReadLinksTarg2Targ::DBReadLinksTarg2Targ(TFConnection& connection, int64_t master, int64_t line,
                                           uint32_t bits)
    : DatabaseDBKeyWithRecNum(connection, kLinks) {
    predicates << masterIs(master);
    if (line == -1) {
        predicates << store::Predicate::format(QStringLiteral("tOneMO == $TARGET_MO"));
    } else {
        predicates << store::Predicate::format(QStringLiteral("tOneMO.recNum == %d"), {qint64(line)});
    }
    predicates << LinkTypeBitsPredicate(bits);
    AddOrderBy(QStringLiteral("mOne"), true);
}

int DBReadLinksTarg2Targ::Step() {
    const int result = DatabaseDBKeyWithRecNum::Step();
    if (result == 0) {
        link = linkFrom(current());
    }
    return result;
}

namespace {
template <class Cursor>
int readAll(Cursor& cursor, LinkList& list) {
    int result = 0;
    // The loop ends on the first nonzero result and hands it back, so callers never see 0, even
    // after reading many links. Links are added to whatever the list already holds.
    while ((result = cursor.Step()) == 0) {
        std::shared_ptr<Link> copy = cursor.link->copy();
        copy->recNum = int32_t(cursor.GetRecNum());
        list.push_back(copy);
    }
    return result;
}
} // namespace

int ReadLinksTarg2Trans(TFConnection& connection, int64_t master, LinkList& list, uint32_t bits) {
    DBReadLinksTarg2Trans cursor(connection, master, bits);
    return readAll(cursor, list);
}

int ReadLinksTarg2Targ(TFConnection& connection, int64_t master, int64_t line, LinkList& list,
                       uint32_t bits) {
    DBReadLinksTarg2Targ cursor(connection, master, line, bits);
    return readAll(cursor, list);
}

namespace {

store::Predicate groupedLinks(uint32_t excludedRecNum, uint32_t bits) {
    // The excluded link is left out together with its sibling row. Callers that exclude nothing
    // pass 0.
    static const store::Predicate others = store::Predicate::format(
        QStringLiteral("recNum != $RECNUM AND sibling != $RECNUM AND secondary == NO"));
    return store::Predicate::andOf({others.substituted({{QStringLiteral("RECNUM"), qint64(excludedRecNum)}}),
                                    LinkTypeBitsPredicate(bits), InternalLinkFilter()});
}

// One stored link into the grouped list of its transaction (mOne names the other transaction).
void group(std::shared_ptr<LinkList>& list, std::shared_ptr<Link> o) {
    if (!list) {
        list = NewLinkList();
    }
    bool matched = false;
    // Links of these four types are never merged: each row becomes its own entry, even for the
    // same other transaction.
    if (o->type != kLinkDeposit && o->type != kLinkPOReceipt && o->type != kLinkEstimateQuantity &&
        o->type != kLinkEstimateAmount) {
        for (const std::shared_ptr<Link>& e : *list) {
            // Entries in the list already had mOne switched to the other transaction, while the
            // new row still names it in mTwo, hence the uneven comparison.
            if (e->mOne != o->mTwo || e->type != o->type) {
                continue;
            }
            matched = true;
            // Both rows of an internal pair turn up in the same read, and only the lower numbered
            // one may add its amount. For siblings 50 and 51, row 50 adds and row 51 is skipped,
            // though it still counts as matched and makes no entry. This relies on rows arriving
            // in recNum order, so that the first entry also comes from the lower row.
            if (IsInternalLink(o->type) && uint32_t(o->recNum) >= o->sibling) {
                continue;
            }
            addAmount(*e, amountOf(*o));
        }
    }
    if (!matched) {
        o->mOne = o->mTwo;
        list->push_back(std::move(o));
    }
}

} // namespace

void ReadLinksTrans2Trans(TFConnection& connection, uint32_t master, std::shared_ptr<LinkList>& list,
                          uint32_t excludedRecNum, uint32_t bits) {
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return;
    }
    store::FetchRequest request(
        kLinks,
        store::Predicate::andOf({store::Predicate::format(QStringLiteral("mOne == %d"), {qint64(master)}),
                                 groupedLinks(excludedRecNum, bits)}));
    // The order by recNum matters to the grouping: the first row of a group becomes the entry, and
    // later ones add only their amounts to it.
    request.sort = {{QStringLiteral("mOne"), true, {}}, {QStringLiteral("recNum"), true, {}}};
    store::Error error;
    const std::vector<store::ObjectPtr> found = context->fetch(request, &error);
    for (const store::ObjectPtr& object : found) {
        group(list, linkFrom(object));
    }
    // An empty list is turned into a null pointer, so callers need to test only the pointer.
    if (list && list->empty()) {
        list.reset();
    }
}

std::unordered_map<uint32_t, std::shared_ptr<LinkList>>
ReadLinksTrans2TransOfMany(TFConnection& connection, std::vector<uint32_t> masters) {
    std::unordered_map<uint32_t, std::shared_ptr<LinkList>> out;
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return out;
    }
    // The sorted order is needed by the binary search below. Duplicates have to go because the
    // same number in two batches would have its links read twice and their amounts doubled.
    std::sort(masters.begin(), masters.end());
    masters.erase(std::unique(masters.begin(), masters.end()), masters.end());
    constexpr size_t kPerFetch = 500;
    const auto keep = [&](const std::vector<store::ObjectPtr>& found, bool all) {
        for (const store::ObjectPtr& object : found) {
            std::shared_ptr<Link> link = linkFrom(object);
            // The number is taken before group runs, because that overwrites mOne and takes over
            // the link.
            const auto master = uint32_t(link->mOne);
            // The single read of all links also brings those of transactions nobody asked for,
            // which are dropped here. Transactions without links get no entry in the map at all.
            if (!all || std::binary_search(masters.begin(), masters.end(), master)) {
                group(out[master], std::move(link));
            }
        }
    };
    if (masters.size() > kPerFetch) {
        // Where the file holds no more links than transactions asked for, one read of them all costs
        // less than looking each transaction up (in the same order: by transaction, then number).
        store::FetchRequest every(kLinks, groupedLinks(0, kAllLinkTypes));
        store::Error error;
        // A negative count means it failed, and the batches below are used instead. For 2000
        // transactions, 1500 stored links are read at once, while 2500 lead to four fetches of 500
        // transactions each.
        if (const qint64 held = context->count(every, &error); held >= 0 && held <= qint64(masters.size())) {
            every.sort = {{QStringLiteral("mOne"), true, {}}, {QStringLiteral("recNum"), true, {}}};
            keep(context->fetch(every, &error), true);
            return out;
        }
    }
    for (size_t at = 0; at < masters.size(); at += kPerFetch) {
        QVariantList wanted;
        // The last batch may be shorter: 1200 transactions are read as 500, 500 and 200.
        for (size_t i = at; i < std::min(masters.size(), at + kPerFetch); ++i) {
            wanted.push_back(qint64(masters[i]));
        }
        store::FetchRequest request(
            kLinks, store::Predicate::andOf(
                        {store::Predicate::format(QStringLiteral("mOne IN %@"), {QVariant(wanted)}),
                         groupedLinks(0, kAllLinkTypes)}));
        request.sort = {{QStringLiteral("mOne"), true, {}}, {QStringLiteral("recNum"), true, {}}};
        store::Error error;
        keep(context->fetch(request, &error), false);
    }
    return out;
}

void ReadLinksTrans2Targ(TFConnection& connection, uint32_t master, uint32_t line,
                         std::shared_ptr<LinkList>& list, uint32_t bits) {
    LinkList all;
    ReadLinksTarg2Targ(connection, master, line, all, bits);
    for (const std::shared_ptr<Link>& l : all) {
        if (l->secondary) {
            continue;
        }
        uint32_t other = 0;
        // The other transaction is the one at the end where the line is not.
        if (line == l->tOne) {
            other = l->mTwo;
        } else if (line == l->tTwo) {
            other = l->mOne;
        } else {
            TF_ERROR(179, int32_t(line), 1);
            break;
        }
        if (!list) {
            list = NewLinkList();
        }
        const auto e = std::find_if(list->begin(), list->end(), [&](const std::shared_ptr<Link>& x) {
            return x->mOne == other && x->type == l->type;
        });
        // Deposits always get an entry of their own. For the other types a further row adds its
        // amount only when it links two transactions; a further link inside one transaction is
        // passed over.
        if (e != list->end() && l->type != kLinkDeposit) {
            if (l->mOne != l->mTwo) {
                addAmount(**e, amountOf(*l));
            }
            continue;
        }
        // From here on mOne names the other transaction, which is what the search above compares
        // for the rows that follow.
        l->mOne = other;
        l->billCredPrinted = false;
        list->push_back(l);
    }
    if (list && list->empty()) {
        list.reset();
    }
}

bool ReadLinkedTarget(TFConnection& connection, const Target& line, Target& otherLine, uint32_t bits) {
    // A line without thisTarg is looked up by its record number instead.
    const uint32_t own = uint32_t(line.thisTarg != 0 ? line.thisTarg : line.recNum);
    DBReadLinksTarg2Targ cursor(connection, line.master, own, bits);
    // Only the first matching link is followed. The search fixes the line as the first end of the
    // link, so the far line is the second.
    if (cursor.Step() != 0) {
        return false;
    }
    const uint32_t far = cursor.link->tTwo;
    if (!TargetForRecNum(connection, far, otherLine, true)) {
        return false;
    }
    otherLine.recNum = int32_t(far);
    return true;
}

std::shared_ptr<LinkList> GetLinksForTHist(TFConnection& connection, uint32_t master) {
    std::shared_ptr<LinkList> list;
    ReadLinksTrans2Trans(connection, master, list, 0, kAllLinkTypes);
    if (!list) {
        return nullptr;
    }
    // The stable sort keeps links that compare equal by date in the order they were read.
    std::stable_sort(list->begin(), list->end(), LinkDateCompare);
    list->erase(std::remove_if(list->begin(), list->end(),
                               [](const std::shared_ptr<Link>& l) { return l->isCreditLineLink(); }),
                list->end());
    // Removing the credit line links can leave nothing, and the caller then gets null, the same as
    // for a transaction without links.
    if (list->empty()) {
        return nullptr;
    }
    return list;
}
