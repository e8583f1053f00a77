/*
 * Keeps the registered transaction lists in step with changes to lines and links, either by
 * adding, updating or removing single lines or by asking an owner to rebuild its list. A change
 * marks the holders it concerns in the registry, and the marks are then worked off one by one,
 * because an owner that is told may open or close lists. For a marked list listStep makes the
 * forms of the line, and decideOn compares the line test before and after the change to choose the
 * action. Link changes come in through linkChanged, which replays them as changes of the lines at
 * both ends. Bus notices bracket batches of link changes, during which decideOn only notes that a
 * rebuild is owed, and they later set that rebuild off.
 */
#include "transactions/txlist/TxListUpkeep.h"

#include "core/base/DebugLog.h"
#include "core/base/NotificationBus.h"
#include "lists/engine/EdListTypes.h"
#include "store/Object.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/CashBasis.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListNotices.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace {

// Asked by spread with a list's window when a change comes from a remote source; while it is
// unset, no list is passed over for unsaved work.
TxListFormDirtyProc gFormDirty;

// Bits of a holder's work mark.
constexpr uint16_t kMarkFirstSide = 1;
constexpr uint16_t kMarkSecondSide = 2;
// Set for lists that are not cash-basis but whose criteria name a linked transaction. One bit is
// enough, since such a list gets the same step for both ends of the link. The marks share
// updateInfo with spread, which writes a bare 1 there and only asks whether the field is nonzero.
constexpr uint16_t kMarkLinkTest = 4;

// A link without a record number still counts as a link when one of its ends is set.
bool isEmptyLink(const Link* l) {
    return !l || (l->recNum == 0 && l->tOne == 0 && l->tTwo == 0 && l->mOne == 0 && l->mTwo == 0);
}
const Link* linkOrNone(const std::shared_ptr<Link>& l) {
    return isEmptyLink(l.get()) ? nullptr : l.get();
}

bool inListCode(int16_t code) {
    return code == kTargPasses || code == kTargPassesLinked || code == kTargPassesIndirect;
}
// Depends on the numeric order of the codes: the whole range from kTargFailsLinked to
// kTargPassesIndirect is taken as linked.
bool linkedCode(int16_t code) {
    return code >= kTargFailsLinked && code <= kTargPassesIndirect;
}
// With these codes the changed line itself is the one to act on; with the other linked codes
// decideOn acts on the source line of its transaction.
bool directCode(int16_t code) {
    return code == kTargFailsLinked || code == kTargPassesLinked;
}

// Sends the rebuild request the way the notices do: to the filter procedure, else the notify procedure.
void rebuild(TxList& list) {
    // Cleared before the owner is told, so that a request raised during the call is kept and not
    // wiped afterwards.
    list.needsRegen = false;
    list.tell(kTxListMsgRegen, nullptr, 0);
}

// A change the upkeep cannot follow (a line or link side that can no longer be read): the list is
// rebuilt by its owner, at once or at the end of the link-change batch.
void owedRebuild(TxList& list, uint32_t recNum) {
    ConsoleLog(
        QStringLiteral("transaction list: line %1 could not be read; the list is rebuilt").arg(recNum));
    if (list.inLinkChange) {
        list.needsRegen = true;
    } else {
        rebuild(list);
    }
}

bool hasLinkCrit(const TxList& list) {
    return list.tcrit && (list.tcrit->linkMaster != 0 || list.tcrit->linkTarget != 0);
}

// Records source and identity of the change; false when the identity had to be looked up and the line
// is gone.
bool noteChange(TxList& list, uint32_t recNum, const store::ObjectId* id, QStringView source) {
    // Each list is told of each change, mostly from the same source: the text is made again only when
    // it differs.
    if (source.isEmpty() || list.changeText != source) {
        list.changeText = source.toString();
    }
    if (id) {
        list.changeObjectID = *id;
        return true;
    }
    // Without an identity from the caller the store is asked. On failure changeText already holds
    // the new source, while changeObjectID is still that of an earlier change, so the caller has
    // to deal with it.
    store::ObjectPtr o = list.connection ? TargetMOForRecNum(*list.connection, recNum, true) : nullptr;
    if (!o) {
        return false;
    }
    list.changeObjectID = o->objectId();
    return true;
}

// Whether the list is still open: an owner told of a change may close it.
bool stillOpen(const TxList* list) {
    // Compares the pointer only and never reads through it, so it may be called for a list that
    // has since been closed.
    const std::vector<TxListHolder>* reg = TxListMutableRegistry();
    return reg &&
           std::any_of(reg->begin(), reg->end(), [&](const TxListHolder& h) { return h.hTxList == list; });
}

// Borrows what it points to, so it must not outlive the call that filled it. Without id the
// identity is looked up by recNum. links must be set by the time decideOn runs; spread puts an
// empty set there when the caller gave none.
struct Change {
    uint32_t recNum = 0;
    const store::ObjectId* id = nullptr;
    const Master* header = nullptr;
    const LinkUpdate* links = nullptr;
    QStringView source;
};

// The line a link stands for when it joins two transactions: the transaction's source line.
bool sourceLine(TFConnection& c, const Target& form, uint32_t recNum, Target& out, uint32_t& outRecNum) {
    outRecNum = SrcTargRead(c, uint32_t(form.master), recNum, &out);
    return outRecNum != 0;
}

// The list's step for one form of the line, old and new; the line test may write on them, so they are
// the caller's own copies.
int32_t decideOn(TxList& list, Target* oldF, Target* newF, const Change& ch) {
    // In a link-change batch, or after an item changed its kind, the line is not tested at all.
    // The flag is paid off by the notice that ends the batch or by the next transaction notice.
    if (list.inLinkChange || list.itemKindChanged) {
        list.needsRegen = true;
        return 0;
    }
    if (!noteChange(list, ch.recNum, ch.id, ch.source)) {
        list.changeObjectID = store::ObjectId();
    }
    if (list.isLocked || !list.tcrit || !list.connection) {
        return 0;
    }
    TFConnection& c = *list.connection;
    const TCritType& crit = *list.tcrit;
    const LinkUpdate& lu = *ch.links;
    // "out" links are left out of a test and "in" links are counted in, so that the state before
    // the change can be tested although the store already holds the state after it.
    const Link* outOld = linkOrNone(lu.links[0]);
    const Link* inOld = linkOrNone(lu.links[1]);
    const Link* outNew = linkOrNone(lu.links[2]);
    const Link* inNew = linkOrNone(lu.links[3]);

    // A missing form gets kTargFails, so an added line reads as failing before and a removed one
    // as failing now. This also guards the dereferences below: a branch that needs a passing or
    // linked code has its form.
    const int16_t oldCode =
        oldF ? TargInCrit(c, *oldF, ch.recNum, crit, ch.header, inOld, outOld) : int16_t(kTargFails);
    const int16_t newCode =
        newF ? TargInCrit(c, *newF, ch.recNum, crit, nullptr, inNew, outNew) : int16_t(kTargFails);
    const bool oldIn = inListCode(oldCode);
    const bool newIn = inListCode(newCode);

    int32_t result = 0;
    if (!oldIn && newIn) {
        // A line that failed by itself but was linked is treated as already listed, so it is
        // updated and not added a second time. For example, kTargFailsLinked before and
        // kTargPasses now gives an update, while kTargFails before and no link gives an add.
        if (oldCode == kTargFailsLinked || oldCode == kTargFailsIndirect ||
            TargInCritByLinks(c, ch.recNum, crit, inNew, outNew)) {
            result = list.UpdateTargInTxList(*newF, *newF, ch.recNum, ch.header);
        } else {
            result = list.AddTargToTxList(*newF, ch.recNum);
        }
    } else if (oldIn && newIn) {
        result = list.UpdateTargInTxList(*oldF, *newF, ch.recNum, ch.header);
    } else if (oldIn && !newIn) {
        // The line no longer passes, but a remaining link still holds it in the list, so it is
        // refreshed under its old form instead of being removed.
        if (TargInCritByLinks(c, ch.recNum, crit, inNew, outNew)) {
            result = list.UpdateTargInTxList(*oldF, *oldF, ch.recNum, ch.header);
        } else {
            result = list.RemoveTargFromTxList(*oldF, ch.recNum, ch.header);
        }
    }

    // The second half deals with the line that the link brings into the list. For an indirect code
    // that is the transaction's source line, which can be another line than the one handled above.
    const bool oldLinked = linkedCode(oldCode);
    const bool newLinked = linkedCode(newCode);
    if (!oldLinked && !newLinked) {
        return result;
    }
    // Whether the line meets the criteria by itself: the test would read the stored links too, so they
    // are tested on criteria that name no transaction to be linked to.
    auto byItself = [&](const Target& line, uint32_t recNum) {
        TCritType own;
        TCritCopy(own, crit);
        own.linkMaster = 0;
        own.linkTarget = 0;
        // The test may write on the line it is given, and the caller's line is still needed for
        // the list call that follows.
        Target probe = line;
        return TargInCrit(c, probe, recNum, own, nullptr, nullptr, nullptr) >= kTargPasses;
    };
    if (!oldLinked && newLinked) {
        Target line = *newF;
        uint32_t recNum = ch.recNum;
        // For an indirect code this replaces both line and recNum. When the read fails, recNum has
        // become 0, so the rebuild is reported under the number of the changed line.
        if (!directCode(newCode) && !sourceLine(c, *newF, ch.recNum, line, recNum)) {
            owedRebuild(list, ch.recNum);
            return result;
        }
        // The line is newly linked but may be listed already: because it passed before, because
        // another link holds it, or because it meets the criteria alone. Only when none of these
        // holds is it added.
        if (oldCode >= kTargPasses || TargInCritByLinks(c, recNum, crit, inOld, outOld) ||
            byItself(line, recNum)) {
            result = list.UpdateTargInTxList(line, line, recNum, ch.header);
        } else {
            result = list.AddTargToTxList(line, recNum);
        }
    } else if (oldLinked && !newLinked) {
        Target line = *oldF;
        uint32_t recNum = ch.recNum;
        if (!directCode(oldCode) && !sourceLine(c, *oldF, ch.recNum, line, recNum)) {
            owedRebuild(list, ch.recNum);
            return result;
        }
        // The mirror of the case above: a line that lost its link stays, and is only refreshed, if
        // it passes now, has another link or meets the criteria alone.
        if (newCode >= kTargPasses || TargInCritByLinks(c, recNum, crit, inNew, outNew) ||
            byItself(line, recNum)) {
            result = list.UpdateTargInTxList(line, line, recNum, ch.header);
        } else {
            result = list.RemoveTargFromTxList(line, recNum, ch.header);
        }
    } else if (directCode(newCode)) {
        result = list.UpdateTargInTxList(*oldF, *newF, ch.recNum, ch.header);
    } else {
        Target line;
        uint32_t recNum = 0;
        if (!sourceLine(c, *newF, ch.recNum, line, recNum)) {
            owedRebuild(list, ch.recNum);
            return result;
        }
        // The source line goes in as its own old and new form, because the change was made to
        // another line of the link or transaction.
        result = list.UpdateTargInTxList(line, line, recNum, ch.header);
    }
    return result;
}

// Copies the forms first, because the line test may write on them and spread hands the same forms
// to each marked list.
int32_t decide(TxList& list, const Target* oldForm, const Target* newForm, const Change& ch) {
    std::optional<Target> oldF, newF;
    if (oldForm) {
        oldF = *oldForm;
    }
    if (newForm) {
        newF = *newForm;
    }
    return decideOn(list, oldF ? &*oldF : nullptr, newF ? &*newF : nullptr, ch);
}

int32_t listStep(TxList& list, const Target* oldLine, const Target* newLine, const Change& ch) {
    if (!oldLine && !newLine) {
        return 0;
    }
    if (!noteChange(list, ch.recNum, ch.id, ch.source)) {
        owedRebuild(list, ch.recNum);
        return 0;
    }
    const bool stopsPosting = oldLine && newLine && !oldLine->noPost && newLine->noPost;
    // These lists are not followed line by line; the owner is asked for a rebuild, and without a
    // notify procedure nothing happens. A list with a filter and noStorage is still followed,
    // unless the line goes from posting to noPost or one of the last two conditions holds.
    if ((list.filterProc && !list.noStorage) || (list.filterProc && stopsPosting) || list.acceptProc ||
        list.rebuildOnLineChange) {
        return list.notifyProc ? list.notifyProc(list, kTxListMsgRegen, nullptr, 0) : 0;
    }
    int32_t result = 0;
    Target oldF, newF;
    // Old and new are judged separately for each form. If a line had item 0 and now has item 5,
    // form 0 can have both sides, but forms 2 and 3 can have only the new one, which decideOn then
    // sees as an added line. The result is that of the last form handled.
    for (int16_t form : {int16_t(0), int16_t(2), int16_t(3)}) {
        // A line of no item has no cost forms.
        auto has = [form](const Target* line) { return line && (form == 0 || line->item != 0); };
        const bool hasOld = has(oldLine) && TxlMakeVTarg(&list, *oldLine, form, ch.recNum, oldF);
        const bool hasNew = has(newLine) && TxlMakeVTarg(&list, *newLine, form, ch.recNum, newF);
        if (!hasOld && !hasNew) {
            continue;
        }
        // The forms are this step's own copies, made again for each form.
        result = decideOn(list, hasOld ? &oldF : nullptr, hasNew ? &newF : nullptr, ch);
        // Telling the owner may have closed the list, and the next form would then use a list that
        // is gone.
        if (!stillOpen(&list)) {
            break;
        }
    }
    return result;
}

// The pointer leads into the registry's vector and goes stale when that grows or shrinks, so
// callers clear the mark and fetch hTxList before they do anything that tells an owner.
TxListHolder* firstMarked() {
    std::vector<TxListHolder>* reg = TxListMutableRegistry();
    if (!reg) {
        return nullptr;
    }
    for (TxListHolder& h : *reg) {
        if (h.updateInfo != 0) {
            return &h;
        }
    }
    return nullptr;
}

int32_t spread(const Target* oldLine, const Target* newLine, const Change& given, TxList* onlyList,
               bool virtualForms) {
    if (!oldLine && !newLine) {
        return 0;
    }
    std::vector<TxListHolder>* reg = TxListMutableRegistry();
    if (!reg) {
        return 0;
    }
    const LinkUpdate none;
    Change ch = given;
    // The empty set lives in this function, as long as ch does, and spares decideOn a null test.
    if (!ch.links) {
        ch.links = &none;
    }
    const bool remote = ch.source == kNotificationSourceRemote;
    for (TxListHolder& h : *reg) {
        TxList* list = h.hTxList;
        if (!list || (onlyList && list != onlyList)) {
            continue;
        }
        // A remote change must not disturb a form with unsaved work, so on an edit connection such
        // a list gets no mark.
        if (remote && list->window && list->connection && list->connection->isEditConnection() &&
            gFormDirty && gFormDirty(list->window)) {
            continue;
        }
        if (!list->isLocked) {
            h.updateInfo = 1;
        }
    }
    int32_t result = 0;
    // Owners may open or close lists while they are told, so the registry is scanned again each time.
    while (TxListHolder* h = firstMarked()) {
        // Cleared before the step: the loop ends only when no mark is left, and the holder may
        // have moved or gone once the step returns.
        h->updateInfo = 0;
        TxList& list = *h->hTxList;
        result = virtualForms ? decide(list, oldLine, newLine, ch) : listStep(list, oldLine, newLine, ch);
    }
    return result;
}

// ---- Links

// Whether the line belongs in the list by its own test, or by its inventory cost lines.
bool belongs(TxList& list, const Target& line, uint32_t recNum, const Link* leaveOut) {
    if (!list.tcrit || !list.connection) {
        return false;
    }
    Target probe = line;
    // Codes from kTargPasses upwards count as passing. A line that fails may still belong through
    // its cost lines, which exist only for a line with an item.
    return TargInCrit(*list.connection, probe, recNum, *list.tcrit, nullptr, nullptr, leaveOut) >=
               kTargPasses ||
           (line.item != 0 && InvTargsInCrit(line, recNum, *list.tcrit));
}

// A link change on a line of a cash-basis list: whether the line had portions before and has them after
// decides whether it is updated, removed or added.
void linkCash(TxList& list, const Target& line, const Link& link, const Change& ch, bool added) {
    Target probe = line;
    // The link is handed over for the state in which it does not exist: before an addition and
    // after a removal.
    const bool before = list.CashBasisTargAmount(probe, ch.recNum, added ? &link : nullptr, nullptr,
                                                 kTxListMsgTargRead, nullptr, 0);
    const bool after = list.CashBasisTargAmount(probe, ch.recNum, added ? nullptr : &link, nullptr,
                                                kTxListMsgTargRead, nullptr, 0);
    if (!added && hasLinkCrit(list) && list.connection) {
        // The criteria follow links: the transaction's first line stands for the change.
        Change first = ch;
        Master header;
        Target firstLine;
        const uint32_t firstNum = SrcTargRead(*list.connection, uint32_t(line.master), 0, &firstLine);
        if (firstNum == 0 || !MasterForRecNum(*list.connection, uint32_t(line.master), header, true)) {
            owedRebuild(list, ch.recNum);
            return;
        }
        TargOwnRecNum(firstLine) = int32_t(firstNum);
        first.recNum = firstNum;
        // The identity in ch is that of the changed line; cleared, it makes noteChange look up the
        // first line's own.
        first.id = nullptr;
        first.header = &header;
        // The changed line is tested without the link, but it is the first line that is then
        // updated or removed.
        const bool still = belongs(list, line, ch.recNum, &link);
        listStep(list, &firstLine, still ? &firstLine : nullptr, first);
        return;
    }
    // For example, a line without portions that gets its first one has before false and after
    // true, so only the new side is passed and the line counts as added. With both true it is an
    // update, with neither the list is left alone.
    if (before || after) {
        listStep(list, before ? &line : nullptr, after ? &line : nullptr, ch);
    }
}

// Link changes of the lists whose criteria follow links, and of the cash-basis lists, whose portions
// the link moves. A cash-basis list is given the line as it was and as it is; its filter then asks the
// owner for the rebuild.
void linkChanged(const Link& link, QStringView source, bool added) {
    std::vector<TxListHolder>* reg = TxListMutableRegistry();
    if (!reg) {
        return;
    }
    const auto copy = link.copy();
    std::array<std::optional<Target>, 2> sides;
    std::array<bool, 2> sideRead{false, false};
    const std::array<uint32_t, 2> sideNum{link.tOne, link.tTwo};
    // Reads each end of the link at most once for all lists, through the first asking list that
    // has a connection. sideRead is set before the read, so a failed read is remembered and not
    // tried again.
    auto readSide = [&](TxList& list, int s) -> const Target* {
        if (!sideRead[s] && list.connection && sideNum[s] != 0) {
            sideRead[s] = true;
            Target t;
            if (TargetForRecNum(*list.connection, sideNum[s], t, true)) {
                TargOwnRecNum(t) = int32_t(sideNum[s]);
                sides[s] = t;
            }
        }
        return sides[s] ? &*sides[s] : nullptr;
    };
    for (TxListHolder& h : *reg) {
        // The marks are collected bit by bit below, so anything left from earlier has to go first;
        // a locked list ends up with no mark.
        h.updateInfo = 0;
        TxList* list = h.hTxList;
        if (!list || list->isLocked) {
            continue;
        }
        // Lists of other kinds are concerned only if their criteria name a linked transaction; for
        // them the lines are tested later, in decideOn.
        if (list->filterKind != TxListFilterKind::CashBasis) {
            if (hasLinkCrit(*list)) {
                h.updateInfo |= kMarkLinkTest;
            }
            continue;
        }
        for (int s = 0; s < 2; ++s) {
            const Target* line = readSide(*list, s);
            if (line && belongs(*list, *line, sideNum[s], added ? nullptr : &link)) {
                h.updateInfo |= s == 0 ? kMarkFirstSide : kMarkSecondSide;
            }
        }
    }
    // The store already reflects the change, so the link is used to restore the earlier state. An
    // added link goes to slot 0 and is left out of the old test; a removed one goes to slot 1 and
    // is counted in there. The new test needs neither.
    LinkUpdate lu;
    if (added) {
        lu.links[0] = copy;
    } else {
        lu.links[1] = copy;
    }
    while (TxListHolder* h = firstMarked()) {
        const uint16_t mark = h->updateInfo;
        h->updateInfo = 0;
        TxList* list = h->hTxList;
        for (int s = 0; s < 2; ++s) {
            const bool cash = mark & (s == 0 ? kMarkFirstSide : kMarkSecondSide);
            if (!cash && !(mark & kMarkLinkTest)) {
                continue;
            }
            // The list may be gone once its owner was told.
            if (!stillOpen(list)) {
                break;
            }
            // Number 0 means that this end names no line. If both ends are the same line, a
            // link-test list has had its step with the first end, while a cash-basis list goes by
            // its own mark for each end.
            if (sideNum[s] == 0 || (s == 1 && !cash && sideNum[1] == sideNum[0])) {
                continue;
            }
            const Target* line = readSide(*list, s);
            if (!line) {
                // A new link whose line cannot be read may have changed the list in a way that
                // cannot be worked out, so a rebuild is owed; for a removed link the end is passed
                // over.
                if (added) {
                    owedRebuild(*list, sideNum[s]);
                }
                continue;
            }
            Change ch;
            ch.recNum = sideNum[s];
            ch.source = source;
            ch.links = &lu;
            if (cash) {
                linkCash(*list, *line, link, ch, added);
            } else {
                // The line itself is unchanged and so is passed as old and new; only the link in
                // lu makes the two tests differ.
                listStep(*list, line, line, ch);
            }
        }
    }
}

// Turns the notices about lines into a Change for spread, where a missing old form means an
// addition and a missing new form a removal. The identity is passed on by address, which holds
// because spread finishes its work before it returns.
class Upkeep : public TxListNoticeListener {
public:
    void targAdded(const Target& line, int32_t recNum, const store::ObjectId& id,
                   QStringView source) override {
        Change ch{uint32_t(recNum), &id, nullptr, nullptr, source};
        spread(nullptr, &line, ch, nullptr, false);
    }
    void targUpdated(const Target& oldLine, const Target& newLine, int32_t recNum, const store::ObjectId& id,
                     const Master* header, const LinkUpdate* linkUpdate, QStringView source,
                     TxList* list) override {
        Change ch{uint32_t(recNum), &id, header, linkUpdate, source};
        spread(&oldLine, &newLine, ch, list, false);
    }
    void targRemoved(const Target& line, int32_t recNum, const store::ObjectId& id, const Master& header,
                     QStringView source) override {
        Change ch{uint32_t(recNum), &id, &header, nullptr, source};
        spread(&line, nullptr, ch, nullptr, false);
    }
    void linkAdded(const Link& link, QStringView source) override { linkChanged(link, source, true); }
    void linkRemoved(const Link& link, QStringView source) override { linkChanged(link, source, false); }
};

Upkeep gUpkeep;
std::unique_ptr<NotificationForwarder> gForwarder;

// Must hold each name that TxListNotifyProc compares with, since the forwarder is registered for
// these names only. The first entry creates the forwarder and the others are added to it.
constexpr std::array<QStringView, 9> kNotices = {
    u"NOTIFY_TRANSLINKCHANGESTART", u"NOTIFY_TRANSLINKCHANGESTOP", u"NOTIFY_TRANSADDED",
    u"NOTIFY_TRANSDELETED",         u"NOTIFY_TRANSCHANGED",        u"NOTIFY_TRANSLINKCHANGED",
    u"NOTIFY_SCDTABLECHANGED",      u"NOTIFY_1099CATEGORYCHANGED", u"NOTIFY_EDLISTCHANGED",
};

} // namespace

void SetTxListFormDirtyHook(TxListFormDirtyProc proc) {
    gFormDirty = std::move(proc);
}

bool TxListInitMod() {
    // A second call while the forwarder exists changes nothing and returns true, so the listener
    // is not registered twice.
    if (!gForwarder) {
        gForwarder = NotificationForwarder::newWithParms(TxListNotifyProc, kNotices[0]);
        for (size_t i = 1; gForwarder && i < kNotices.size(); ++i) {
            gForwarder->addNotification(kNotices[i]);
        }
        TxListAddNoticeListener(&gUpkeep);
    }
    return bool(gForwarder);
}

void TxListTermMod() {
    TxListRemoveNoticeListener(&gUpkeep);
    // Leaves the pointer empty, which lets TxListInitMod start again.
    gForwarder.reset();
}

void TxListNotifyProc(const TFNotice& notice, void* /*refCon*/) {
    std::vector<TxListHolder>* reg = TxListMutableRegistry();
    if (!reg) {
        return;
    }
    const QString& name = notice.name;
    // Each list is told at most once; a rebuild may open or close lists, so the walk goes by list.
    std::vector<TxList*> lists;
    for (const TxListHolder& h : *reg) {
        if (h.hTxList) {
            lists.push_back(h.hTxList);
        }
    }
    // Looks the holder up afresh for each list, as a rebuild may have moved the registry's
    // elements; null means that the list was closed in the meantime.
    auto holderOf = [](TxList* list) -> TxListHolder* {
        std::vector<TxListHolder>* now = TxListMutableRegistry();
        if (!now) {
            return nullptr;
        }
        for (TxListHolder& h : *now) {
            if (h.hTxList == list) {
                return &h;
            }
        }
        return nullptr;
    };
    intptr_t dat1 = 0;
    intptr_t dat2 = 0;
    GetNotifyParms(notice, &dat1, &dat2);
    for (TxList* list : lists) {
        TxListHolder* h = holderOf(list);
        if (!h) {
            continue;
        }
        const TCritType* crit = list->tcrit.get();
        if (name == u"NOTIFY_TRANSLINKCHANGESTART") {
            if (crit && crit->paidFilter != 0 && crit->hasOpenAsOf) {
                // Batches may nest, so they are counted: two starts give 2, the first stop gives 1
                // and keeps the batch open, the second gives 0 and ends it.
                h->linkRegenMsgCount = int16_t(std::max<int>(h->linkRegenMsgCount + 1, 1));
                list->inLinkChange = true;
            }
        } else if (name == u"NOTIFY_TRANSLINKCHANGESTOP") {
            // A list that took no part in the start goes from 0 to -1 here and is set back to 0,
            // so stray stops do not add up.
            if (--h->linkRegenMsgCount < 1) {
                h->linkRegenMsgCount = 0;
                if (list->inLinkChange) {
                    // Cleared before the rebuild, so that changes arriving while the owner works
                    // are followed again and not merely noted.
                    list->inLinkChange = false;
                    if (list->needsRegen) {
                        rebuild(*list);
                    }
                }
            }
        } else if (name == u"NOTIFY_TRANSADDED" || name == u"NOTIFY_TRANSDELETED" ||
                   name == u"NOTIFY_TRANSCHANGED" || name == u"NOTIFY_TRANSLINKCHANGED") {
            // Pays off a rebuild noted by decideOn outside a batch, as after a change of item
            // kind, where no stop notice would do it.
            if (list->needsRegen) {
                rebuild(*list);
            }
        } else if (name == u"NOTIFY_SCDTABLECHANGED") {
            // The table matters only to lists whose criteria test the tax line; the others keep
            // their contents.
            if (crit && crit->taxLine != kNoTaxLineTest) {
                rebuild(*list);
            }
        } else if (name == u"NOTIFY_1099CATEGORYCHANGED") {
            if (crit && crit->category1099 != kNo1099Test) {
                rebuild(*list);
            }
        } else if (name == u"NOTIFY_EDLISTCHANGED") {
            const int16_t listId = int16_t(dat1 & 0xFFFF);
            // The value is used as a pointer only after the list number has matched and it has
            // proved not to be null.
            const auto* change = reinterpret_cast<const EdListChangeNotify*>(dat2);
            if (listId == kItemsListID && change && crit) {
                const int16_t before = change->oldView;
                const int16_t after = change->newView;
                // Only a move into or out of view 2 counts: 1 to 2 does, 1 to 3 or 2 to 2 does
                // not. The flag then makes decideOn ask for a rebuild instead of testing single
                // lines.
                if ((before == 2) != (after == 2) && CritUsesEdList(*crit, listId, before, after)) {
                    list->itemKindChanged = 1;
                }
            }
        }
    }
}

int32_t VTargUpdated(const Target& oldLine, const Target& newLine, uint32_t recNum, const store::ObjectId* id,
                     const Master* header, const LinkUpdate* linkUpdate, QStringView source,
                     TxList* onlyList) {
    // The forms are taken as given: they go straight to decide, past the making of forms and the
    // rebuild conditions in listStep. A null onlyList means all open lists that are not locked.
    Change ch{recNum, id, header, linkUpdate, source};
    return spread(&oldLine, &newLine, ch, onlyList, true);
}

// Tells whether a link of the criteria's transaction reaches the line. countIn is treated as
// present even if it is not stored, and leaveOut as absent even if it is. Criteria that name no
// transaction or line to link to give false.
bool TargInCritByLinks(TFConnection& connection, uint32_t recNum, const TCritType& crit, const Link* countIn,
                       const Link* leaveOut) {
    if (crit.linkMaster == 0 && crit.linkTarget == 0) {
        return false;
    }
    // A link between whole transactions is represented by their first lines; the result is 0 when
    // there is no transaction or it cannot be read.
    auto firstLine = [&](uint32_t master) -> uint32_t {
        Master m;
        return master != 0 && MasterForRecNum(connection, master, m, true) ? uint32_t(m.firstTarg) : 0;
    };
    if (countIn && LinkTypeInCritBits(countIn->type, crit.linkTypes)) {
        const uint32_t one = countIn->direct ? countIn->tOne : firstLine(countIn->mOne);
        if (one == recNum) {
            return true;
        }
        const uint32_t two = countIn->direct ? countIn->tTwo : firstLine(countIn->mTwo);
        if (two != 0 && two != one && two == recNum) {
            return true;
        }
    }
    if (crit.linkTarget != 0) {
        DBReadLinksTarg2Targ cursor(connection, crit.linkMaster, crit.linkTarget, crit.linkTypes);
        if (leaveOut) {
            // The link and its sibling are both excluded, since either record alone would still
            // make the line look linked.
            cursor.predicates.push_back(
                store::Predicate::format(QStringLiteral("recNum != %d"), {qint64(leaveOut->recNum)}));
            cursor.predicates.push_back(
                store::Predicate::format(QStringLiteral("recNum != %d"), {qint64(leaveOut->sibling)}));
        }
        while (cursor.Step() == 0) {
            const Link* l = cursor.link.get();
            if (!l) {
                continue;
            }
            if (l->direct ? (l->tOne == recNum || l->tTwo == recNum)
                          : (firstLine(l->mOne) == recNum ||
                             (l->mTwo != l->mOne && firstLine(l->mTwo) == recNum))) {
                return true;
            }
        }
        return false;
    }
    // Without a linkTarget the links are read for the transaction as a whole. A leave-out number
    // of 0 stands for no link, and links may come back null, which counts as no match.
    std::shared_ptr<LinkList> links;
    ReadLinksTrans2Trans(connection, crit.linkMaster, links, leaveOut ? uint32_t(leaveOut->recNum) : 0,
                         crit.linkTypes);
    if (links) {
        for (const auto& l : *links) {
            if (l && (l->direct ? l->tTwo == recNum : firstLine(l->mOne) == recNum)) {
                return true;
            }
        }
    }
    return false;
}
