/*
 * Finds the transaction to show after or before the current one by searching the stored source
 * lines in a fixed sort order. Each entry point builds a predicate and a sort, then hands the
 * buffer's first line to Search, which locates that line in the fetched identifiers and walks on
 * to a line of another header that the user may see. Next sorts ascending and Previous descending,
 * so one forward walk serves both. When the walk finds nothing, Next goes to pastTheEnd, which
 * offers a blank transaction or stays, while Previous falls back to the buffer's own header.
 */
#include "transactions/actions/TransStep.h"

#include "records/AccountRecords.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "store/TFManagedObject.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/LineTest.h"
#include "users/UsersMgr.h"

#include <QSet>

#include <optional>
#include <unordered_set>

namespace {

// Shared by all steps and empty until SetTEditStepBeep fills it, so pastTheEnd tests it before
// calling.
std::function<void()> gBeep;

const QString kTargs = QStringLiteral("targs");

// Fetches grow from 50 to 500 to all only while the current line lies beyond the results.
constexpr int kLimits[] = {50, 500, 0};

// The account and its chain of parents: account 12 under 7, with 7 at the top, gives 12, 7. The
// seen set ends the climb if the parents form a loop. An account without a list entry is still put
// in the list, but its climb stops there; 0 or a negative number gives an empty list.
QVariantList accountSet(int16_t accnt) {
    QVariantList out;
    std::unordered_set<int16_t> seen;
    while (accnt > 0 && seen.insert(accnt).second) {
        out.push_back(qint64(accnt));
        const Accnt* a = ListAccnt(accnt);
        accnt = a ? a->parent : int16_t(0);
    }
    return out;
}

// Joins the caller's terms with the view-class term, when there is one for these bits, and with
// the views the user may open. Forbidden views are thus filtered by the fetch itself; walk still
// tests the accounts of each line.
store::Predicate andOf(QList<store::Predicate> terms, int32_t viewBits) {
    bool hasTerm = false;
    const store::Predicate view = CViewBitsTerm(viewBits, &hasTerm);
    if (hasTerm) {
        terms.prepend(view);
    }
    terms.push_back(AllowedViews());
    return store::Predicate::andOf(terms);
}

// One direction for every key, so that the descending order is the mirror of the ascending one and
// Previous retraces the steps of Next.
QList<store::SortDescriptor> sortBy(const QStringList& keys, bool ascending) {
    QList<store::SortDescriptor> out;
    for (const QString& k : keys) {
        out.push_back({k, ascending, {}});
    }
    return out;
}

// The keys after the date separate lines of the same account and day; without them, lines with
// equal keys could change places between two fetches and a step could skip or repeat one.
const QStringList kAccountOrder = {QStringLiteral("accntMO.recNum"), QStringLiteral("date"),
                                   QStringLiteral("view"),           QStringLiteral("documentNum"),
                                   QStringLiteral("document"),       QStringLiteral("masterMO.recNum"),
                                   QStringLiteral("amount")};

// With byDocNum, lines of one day are ordered by document number before account and name;
// otherwise the document plays no part.
QStringList dateOrder(bool byDocNum) {
    QStringList keys = {QStringLiteral("date")};
    if (byDocNum) {
        keys << QStringLiteral("documentNum") << QStringLiteral("document");
    }
    keys << QStringLiteral("accntMO.recNum") << QStringLiteral("nameMO.recNum") << QStringLiteral("amount")
         << QStringLiteral("latestLinkDate") << QStringLiteral("itemMO.recNum");
    return keys;
}

// One search over the source lines, on a private context, fetching identifiers only.
class Search {
public:
    Search(store::Predicate predicate, QList<store::SortDescriptor> sort)
        : context_(store::TFCoreDataAccessHelper::newCoreDataManagedObjectContext()),
          predicate_(std::move(predicate)), sort_(std::move(sort)) {}

    // The results and the position of the current line; none when the context cannot be made. With no
    // current line the walk starts at the first result.
    std::optional<uint32_t> walk(uint32_t currentLine, uint32_t currentHeader, bool raiseWhenLast,
                                 uint32_t skipHeader) {
        // Without a context there is no result, and the callers treat that like reaching the end.
        if (!context_) {
            return std::nullopt;
        }
        store::ObjectId current;
        if (currentLine != 0) {
            current = store::TFManagedObject::objectIDForRecNum(context_->store(), currentLine, kTargs);
        }
        QList<store::ObjectId> ids;
        qsizetype at = -1;
        // Identifiers are refetched from the start with a larger limit instead of being paged, so
        // a position found in a later round counts from the first result. With the current line at
        // position 120, the first 50 miss it and the fetch of 500 finds it.
        for (int limit : kLimits) {
            store::FetchRequest request(kTargs, predicate_);
            request.sort = sort_;
            request.limit = limit;
            store::Error error;
            ids = context_->fetchIds(request, &error);
            if (error.isSet()) {
                return std::nullopt;
            }
            // Without a current line there is nothing to locate, so the first page is enough.
            if (current.isNull()) {
                break;
            }
            at = ids.indexOf(current);
            // A page shorter than its limit holds all the results, and so does the unlimited one;
            // asking for more would bring nothing new.
            const bool full = limit != 0 && ids.size() >= limit;
            // With raiseWhenLast, a current line that ends a full page is not enough, because its
            // successor lies beyond the page. At position 49 of 50 the fetch grows to 500.
            if (at >= 0 && !(raiseWhenLast && full && at == ids.size() - 1)) {
                break;
            }
            if (!full) {
                break;
            }
        }
        // The current line can be absent from the complete results, for instance when its stored
        // values no longer meet the predicate. There is then no position to step from.
        if (!current.isNull() && at < 0) {
            return std::nullopt;
        }
        // With no current line, at is still -1 and the walk begins at index 0.
        for (qsizetype i = at + 1; i < ids.size(); ++i) {
            store::ObjectPtr line = context_->objectWithId(ids[i]);
            if (!line) {
                continue;
            }
            const uint32_t header = uint32_t(RelatedRecNum(*line, u"masterMO"));
            // One transaction can have several source lines in the results. Leaving out the lines
            // of the current header makes a step land on another transaction instead of on the
            // same one again.
            if (header == 0 || header == currentHeader || header == skipHeader) {
                continue;
            }
            TargetAccess access;
            access.view = line->value(u"view").toInt();
            access.accnt = RelatedRecNum(*line, u"accntMO");
            access.siblingAccnt = RelatedRecNum(*line, u"siblingAccntMO");
            // The test needs the line's view, its account and the sibling account, so the object
            // is loaded here, one candidate at a time, and not for the whole page.
            if (!UsersMgr::sharedInstance().targetIsValidForCurrentUser(access)) {
                continue;
            }
            return header;
        }
        return std::nullopt;
    }
    // The header of the first result, without a visibility test.
    std::optional<uint32_t> first() {
        if (!context_) {
            return std::nullopt;
        }
        store::FetchRequest request(kTargs, predicate_);
        request.sort = sort_;
        request.limit = 1;
        const QList<store::ObjectId> ids = context_->fetchIds(request);
        if (ids.isEmpty()) {
            return std::nullopt;
        }
        store::ObjectPtr line = context_->objectWithId(ids.front());
        const uint32_t header = line ? uint32_t(RelatedRecNum(*line, u"masterMO")) : 0;
        // Header 0 becomes no result, because the callers would otherwise return it as the sign
        // for a blank transaction.
        return header != 0 ? std::optional<uint32_t>(header) : std::nullopt;
    }

private:
    std::unique_ptr<store::Context> context_;
    store::Predicate predicate_;
    QList<store::SortDescriptor> sort_;
};

int32_t bitsOf(const TEditType& edit, int32_t viewBits) {
    return viewBits == -1 ? int32_t(TView2CView(edit.view)) : viewBits;
}

// The record number of the first line, the anchor of every step. It is 0 for a buffer without
// lines, where lastTarg is below 0.
uint32_t ownLine0(const TransType& t) {
    return t.lastTarg >= 0 ? uint32_t(TargOwnRecNum(t.targs[0])) : 0;
}

// Past the last transaction: a blank new one when the user may make the view, else stay.
uint32_t pastTheEnd(const TEditType& edit, uint32_t current) {
    int16_t view = edit.view;
    // Several views share one blank form: 14 asks for 21 when liabCheck is set and for 3
    // otherwise, and 15 asks for 1. The permission is tested on the view after this mapping.
    if (view == 3 || view == 14 || view == 20 || view == 21) {
        view = edit.liabCheck ? 21 : 3;
    } else if (view == 15) {
        view = 1;
    }
    if (UsersMgr::sharedInstance().allowedViewsForCurrentUser().contains(view)) {
        return 0;
    }
    if (gBeep) {
        gBeep();
    }
    return current;
}

} // namespace

void SetTEditStepBeep(std::function<void()> beep) {
    gBeep = std::move(beep);
}

// Steps from oldT, not from the edited newT. An unstored first line gives 0 at once, since nothing
// can follow a transaction that is not in the store.
uint32_t TEditNext(TEditType& edit, int32_t viewBits) {
    if (!edit.oldT) {
        return 0;
    }
    const TransType& t = *edit.oldT;
    const uint32_t line0 = ownLine0(t);
    if (line0 == 0) {
        return 0;
    }
    // The date bound includes the current day, because the current line must itself be among the
    // results to be found there.
    Search search(andOf({store::Predicate::format(
                            QStringLiteral("isSource == YES && date >= %@ && accntMO.recNum IN %@"),
                            {DateToStore(t.date), QVariant(accountSet(t.targs[0].accnt))})},
                        bitsOf(edit, viewBits)),
                  sortBy(kAccountOrder, true));
    if (const std::optional<uint32_t> found = search.walk(line0, t.readRecNum, false, 0)) {
        return *found;
    }
    return pastTheEnd(edit, t.readRecNum);
}

// Steps back from newT. If its first line is not stored, no date bound applies and the walk starts
// at the last line in account order; otherwise it starts behind the current line. A buffer without
// lines has an empty account list and a fallback of 0.
uint32_t TEditPrev(TEditType& edit, int32_t viewBits) {
    if (!edit.newT) {
        return 0;
    }
    const TransType& t = *edit.newT;
    const uint32_t line0 = ownLine0(t);
    const uint32_t fallback = t.lastTarg >= 0 ? uint32_t(t.targs[0].master) : 0;
    const QVariant accounts(accountSet(t.lastTarg >= 0 ? t.targs[0].accnt : int16_t(0)));
    const store::Predicate terms =
        line0 != 0
            ? store::Predicate::format(
                  QStringLiteral("isSource == YES && date <= %@ && accntMO.recNum IN %@"),
                  {DateToStore(t.date), accounts})
            : store::Predicate::format(QStringLiteral("isSource == YES && accntMO.recNum IN %@"), {accounts});
    Search search(andOf({terms}, bitsOf(edit, viewBits)), sortBy(kAccountOrder, false));
    return search.walk(line0, fallback, true, t.readRecNum).value_or(fallback);
}

// The anchor line comes from newT but the date bound from oldT, so a date changed only in newT
// does not move the bound away from the anchor.
uint32_t TEditNextByDate(TEditType& edit, bool byDocNum) {
    if (!edit.newT || !edit.oldT) {
        return 0;
    }
    const TransType& t = *edit.newT;
    const uint32_t line0 = ownLine0(t);
    if (line0 == 0) {
        return 0;
    }
    const uint32_t header = uint32_t(t.targs[0].master);
    Search search(
        andOf({store::Predicate::format(QStringLiteral("isSource == YES && view == %d && date >= %@"),
                                        {int(edit.view), DateToStore(edit.oldT->date)})},
              0),
        sortBy(dateOrder(byDocNum), true));
    if (const std::optional<uint32_t> found = search.walk(line0, header, false, t.readRecNum)) {
        return *found;
    }
    return pastTheEnd(edit, header);
}

// For an unstored first line, the descending order makes first() return the latest transaction of
// the view. Otherwise the walk grows its page when the anchor is the last one fetched.
uint32_t TEditPrevByDate(TEditType& edit, bool byDocNum) {
    if (!edit.newT || !edit.oldT) {
        return 0;
    }
    const TransType& t = *edit.newT;
    const uint32_t line0 = ownLine0(t);
    const uint32_t fallback = t.lastTarg >= 0 ? uint32_t(t.targs[0].master) : 0;
    const store::Predicate terms =
        line0 != 0
            ? store::Predicate::format(QStringLiteral("isSource == YES && view == %d && date <= %@"),
                                       {int(edit.view), DateToStore(edit.oldT->date)})
            : store::Predicate::format(QStringLiteral("isSource == YES && view == %d"), {int(edit.view)});
    Search search(andOf({terms}, 0), sortBy(dateOrder(byDocNum), false));
    if (line0 == 0) {
        return search.first().value_or(fallback);
    }
    return search.walk(line0, fallback, true, 0).value_or(fallback);
}
