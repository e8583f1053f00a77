/*
 * Reads a whole transaction into memory and removes one from the store. A transaction is a header
 * whose firstTarg starts a chain of lines, each naming the next in nextTarg, with 0 at the end;
 * both functions walk that chain with a set of visited numbers so that a loop ends. Removal first
 * reads a full copy, then does its deletes and balance changes inside one store transaction that
 * is committed or rolled back as a unit. That copy serves the listeners, the audit, the links and
 * the item history, the last after the records are gone.
 */
#include "transactions/engine/TransRead.h"

#include "core/base/AppServices.h"
#include "core/base/ErrorHandler.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/Progress.h"
#include "prefs/Prefs.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/Relink.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransRipple.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"

#include <unordered_set>

namespace {

// Location code of a chain that loops or breaks off.
constexpr int16_t kErrBrokenChain = 244;

void resolveAddressMarker(TFConnection& connection, TransType& trans) {
    const bool marked = trans.addr[0] == gAddrClean || trans.shipTo[0] == gAddrClean ||
                        trans.custPhone == gAddrClean || trans.custFax == gAddrClean ||
                        trans.custAltPhone == gAddrClean || trans.custContact == gAddrClean ||
                        trans.custAltContact == gAddrClean || trans.custEmail == gAddrClean ||
                        trans.custCcEmail == gAddrClean;
    if (!marked) {
        return;
    }
    const int16_t nameNum = trans.lastTarg >= 0 ? trans.targs[0].name : int16_t(0);
    const Name* name = nameNum > 0 ? TransName(connection, nameNum) : nullptr;
    std::optional<std::array<QString, 5>> address;
    if (nameNum > 0 && !name) {
        // Asked only when the connection has no copy of the name. It supplies the address alone,
        // so marked phone, contact and mail fields end up empty.
        address = TransServices().nameAddress(nameNum);
    }
    const auto take = [&](QString& field, const QString& value) {
        if (field == gAddrClean) {
            field = nameNum > 0 ? value : QString();
        }
    };
    if (trans.addr[0] == gAddrClean) {
        if (name) {
            trans.addr = name->addr;
        } else if (address) {
            trans.addr = *address;
        } else {
            trans.addr[0] = QString();
        }
    }
    if (trans.shipTo[0] == gAddrClean) {
        if (name) {
            trans.shipTo = name->shipTo;
        } else {
            trans.shipTo[0] = QString();
        }
    }
    take(trans.custPhone, name ? name->tel1 : QString());
    take(trans.custFax, name ? name->faxNum : QString());
    take(trans.custAltPhone, name ? name->tel2 : QString());
    take(trans.custContact, name ? name->contact1 : QString());
    take(trans.custAltContact, name ? name->contact2 : QString());
    take(trans.custEmail, name ? name->email : QString());
    take(trans.custCcEmail, name ? name->ccEmail : QString());
}

} // namespace

int16_t ReadTrans(TFConnection& connection, uint32_t recNum, TransType& trans, bool withLinks,
                  store::ObjectPtr* headerObject) {
    const store::ObjectPtr header = MasterMOForRecNum(connection, recNum);
    if (!header) {
        // Only the header part is reset; lines and links stay as the caller passed them, so the 0
        // has to be checked before they are used.
        static_cast<Master&>(trans) = Master();
        return 0;
    }
    Master_Entity2Object(*header, trans);
    trans.nameTaxable = trans.nameIsTaxable;
    if (headerObject) {
        *headerObject = header;
    }
    trans.readRecNum = recNum;
    trans.lastTarg = -1;
    std::unordered_set<uint32_t> seen;
    uint32_t next = uint32_t(trans.firstTarg);
    while (next != 0) {
        if (!seen.insert(next).second) {
            TF_ERROR(kErrBrokenChain, int32_t(next), 1);
            break;
        }
        if (!trans.SetTotTargets(int16_t(trans.lastTarg + 1))) {
            return 0;
        }
        Target& line = trans.targs[size_t(trans.lastTarg)];
        const store::ObjectPtr object = TargetMOForRecNum(connection, next, true);
        if (!object) {
            // The slot was already added, so it is emptied rather than left with old values, and
            // it stays as the last line.
            line = Target();
            TF_ERROR(kErrBrokenChain, int32_t(next), 1);
            break;
        }
        Target_Entity2Object(*object, line);
        // Taken out before the line's own number is written, so the walk does not depend on which
        // field that number goes into.
        const uint32_t stored = uint32_t(line.nextTarg);
        TargOwnRecNum(line) = int32_t(next);
        next = stored;
    }
    if (withLinks) {
        std::shared_ptr<LinkList> links = trans.links ? trans.links : NewLinkList();
        ReadLinksTarg2Trans(connection, recNum, *links, kAllLinkTypes);
        // A transaction that had no list and has no links keeps its null pointer, so callers must
        // test links.
        if (trans.links || !links->empty()) {
            trans.links = links;
        }
    }
    trans.srcTarg = 0;
    resolveAddressMarker(connection, trans);
    const int16_t view = trans.lastTarg >= 0 ? trans.targs[0].view : int16_t(0);
    const int16_t lines = std::max<int16_t>(trans.lastTarg, 0);
    if (TEditViewIsPurchase(view)) {
        // Capped because a broken chain can yield fewer lines than the header states; the
        // subtraction below would otherwise wrap around.
        trans.numItemTargs = std::min<uint16_t>(trans.numItemTargets, uint16_t(lines));
        trans.numAccntTargs = uint16_t(lines - trans.numItemTargs);
    } else {
        trans.numItemTargs = 0;
        trans.numAccntTargs = uint16_t(lines);
    }
    return 1;
}

namespace {

// Location code of a removal that could not be stored.
constexpr int16_t kErrRemoveFailed = 331;

QString localized(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

} // namespace

bool RemoveTrans(TFConnection& connection, uint32_t recNum) {
    std::unique_ptr<TransType> trans = NewTransType();
    if (!trans) {
        return false;
    }
    ReadTrans(connection, recNum, *trans, false);
    std::shared_ptr<TransType> held = std::move(trans);
    store::BeginTransaction(connection);
    // Sent inside the store transaction and with its connection, so what listeners write there is
    // committed or rolled back with the delete.
    NotifyAll(true, NOTIFY_TRANSMAYDELETE1, kNotificationSourceLocal, qint64(recNum),
              NoticeValue::holding(held), NoticeValue::pointer(&connection));
    // Fetched after the notice, so the walk below starts from the header as the listeners left it.
    const store::ObjectPtr headerMO = MasterMOForRecNum(connection, recNum);
    Master header;
    if (headerMO) {
        Master_Entity2Object(*headerMO, header);
    }
    bool ok = true;
    if (PrefGetPref()->auditEnabled() && !TransServices().isMultiUser() &&
        !TransServices().auditRecordTransaction(connection, headerMO, *held, true)) {
        // A storage failure: the delete is abandoned whole and the user told, the program goes on.
        TransEndStoreTransaction(connection, false);
        TF_ERROR(kErrRemoveFailed, int32_t(recNum), 1);
        return false;
    }
    std::shared_ptr<LinkList> links;
    ReadLinksTrans2Trans(connection, recNum, links, 0, kAllLinkTypes);
    if (links) {
        DoWorking(qint64(2 * links->size()), 1, localized("WS_DELETELINKS"));
        // The call stands before ok here and below, so an earlier failure does not skip the later
        // steps; the end rolls all of them back together.
        ok = DeleteTransLinks(connection, *held, links.get(), true) && ok;
        EndWorking();
    }
    // The header can go before its lines because its firstTarg was copied above.
    ok = MasterDelete(connection, recNum) && ok;
    std::unordered_set<uint32_t> seen;
    for (uint32_t next = uint32_t(header.firstTarg); next != 0;) {
        Target line;
        if (!seen.insert(next).second || !TargetForRecNum(connection, next, line, true)) {
            TF_ERROR(kErrBrokenChain, int32_t(next), 1);
            break;
        }
        // Balances are taken back while the line is still stored. The copy in line also keeps
        // nextTarg readable after the delete.
        if (line.accnt != 0) {
            RippleOut(connection, line);
        }
        TargAffectNameBal(connection, line, line.date, false);
        ok = TargDelete(connection, next) && ok;
        next = uint32_t(line.nextTarg);
    }
    if (store::Context* context = connection.managedObjectContext()) {
        store::Error error;
        // Parsed once: a condense removes transactions by the thousand.
        static const store::Predicate orphaned = store::Predicate::format(
            QStringLiteral("(mOne == $RECNUM || mTwo == $RECNUM) && (tOneMO == NULL || tTwoMO == NULL)"));
        // Catches links that still name this transaction but have lost a line at either end.
        const std::vector<store::ObjectPtr> orphans = context->fetch(
            store::FetchRequest(QStringLiteral("links"),
                                orphaned.substituted({{QStringLiteral("RECNUM"), qint64(recNum)}})),
            &error);
        ok = ok && !error.isSet();
        for (const store::ObjectPtr& link : orphans) {
            context->deleteObject(link);
        }
    }
    // False for a rollback as well as for a refused commit, so one message covers both.
    if (!TransEndStoreTransaction(connection, ok)) {
        TF_ERROR(kErrRemoveFailed, int32_t(recNum), 1);
        return false;
    }
    // Sent only once the removal has gone through; listeners of the first notice must not take
    // that one as proof of it.
    NotifyAll(true, NOTIFY_TRANSMAYDELETE2, kNotificationSourceLocal, qint64(recNum), NoticeValue(),
              NoticeValue::pointer(&connection));
    TransServices().itemHistTransRemove(connection, *held);
    return true;
}
