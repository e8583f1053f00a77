/*
 * Loads one recorded transaction into memory. The header is read first and gives the record number
 * of the first line; each line names its successor, so the lines come from walking that chain
 * until a successor of 0. Links are added on request, the address marker is replaced by the name's
 * data, and the item and account line counts follow from the first line's view. A damaged chain is
 * reported and ends the walk, but the call still returns 1 with what it has.
 */
#include "transactions/TransRead.h"

#include "core/ErrorHandler.h"
#include "transactions/LinkRead.h"
#include "transactions/Links.h"
#include "transactions/TransLists.h"
#include "transactions/TransRecordConvert.h"
#include "transactions/TransServices.h"
#include "transactions/TransView.h"

#include <unordered_set>

namespace {

// Location code of a chain that loops or breaks off.
constexpr int16_t kErrBrokenChain = 244;

// Marked fields are filled from the entry of the first line's name, or blanked when there is none.
// Fields without the marker stay as read.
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
        // Used when TransName finds no entry. It supplies the billing address alone, so the other
        // marked fields become blank.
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
        static_cast<Master&>(trans) = Master();
        return 0;
    }
    Master_Entity2Object(*header, trans);
    if (headerObject) {
        *headerObject = header;
    }
    trans.readRecNum = recNum;
    trans.lastTarg = -1;
    std::unordered_set<uint32_t> seen;
    uint32_t next = uint32_t(trans.firstTarg);
    while (next != 0) {
        // A record number met twice would keep the walk going forever, so the repeat is reported
        // and gets no line.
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
            line = Target();
            TF_ERROR(kErrBrokenChain, int32_t(next), 1);
            break;
        }
        Target_Entity2Object(*object, line);
        // The successor is taken out before TargOwnRecNum writes to the line, so the walk holds
        // even if both use one field.
        const uint32_t stored = uint32_t(line.nextTarg);
        TargOwnRecNum(line) = int32_t(next);
        next = stored;
    }
    if (withLinks) {
        std::shared_ptr<LinkList> links = trans.links ? trans.links : NewLinkList();
        ReadLinksTarg2Trans(connection, recNum, *links, kAllLinkTypes);
        // An empty result leaves trans.links unset unless the caller brought a list.
        if (trans.links || !links->empty()) {
            trans.links = links;
        }
    }
    trans.srcTarg = 0;
    resolveAddressMarker(connection, trans);
    const int16_t view = trans.lastTarg >= 0 ? trans.targs[0].view : int16_t(0);
    const int16_t lines = std::max<int16_t>(trans.lastTarg, 0);
    if (TEditViewIsPurchase(view)) {
        trans.numItemTargs = std::min<uint16_t>(trans.numItemTargets, uint16_t(lines));
        trans.numAccntTargs = uint16_t(lines - trans.numItemTargs);
    } else {
        trans.numItemTargs = 0;
        trans.numAccntTargs = uint16_t(lines);
    }
    return 1;
}
