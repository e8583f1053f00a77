/*
 * Answers the list engine's messages for vehicles: filling the edit buffer and turning it back
 * into a record, giving names and rows for pop-ups, and deciding whether a deletion may go ahead.
 * The meaning of p1 to p3 changes with the message, and what proc doesn't handle goes on to
 * EdListPlainProc. A single deletion counts the stored trips, while Purge relies on a bitmap of
 * used vehicles that must be filled beforehand. The window for a new vehicle is reached through
 * VehicleHooks.
 */
#include "lists/kinds/EdListVehicle.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/StringExt.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/ListKindHooks.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

#include <QDebug>

namespace {

constexpr int16_t kCritNames = 4025;
// "All vehicles" and "Multiple vehicles..." in the criteria's string list.
constexpr int16_t kCritVehicleNames = 34;
// The same index serves string lists 800 and 850; the message's p2 picks between them.
constexpr int16_t kListNameIndex = 19;

// Gives null for a zero p and for an edit buffer of another kind, so callers test the result. The
// integer must come from an EdListViewEditBase pointer, since reinterpret_cast adjusts nothing.
VehicleEdit* editOf(intptr_t p) {
    return dynamic_cast<VehicleEdit*>(reinterpret_cast<EdListViewEditBase*>(p));
}

} // namespace

// Adds up the UTF-8 size character by character and stops before the first one that doesn't fit.
// With maxBytes 4, "aé€" takes 1 + 2 bytes, the 3 of the euro sign would make 6, and "aé" is
// returned.
QString VehicleCutUtf8(const QString& text, int maxBytes) {
    int bytes = 0;
    qsizetype end = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character of 4 bytes, so both halves are taken or left together;
        // a lone surrogate counts as 3 bytes.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code =
            pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
        const int size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += pair ? 2 : 1;
        end = i;
    }
    return text.left(end);
}

// Each character is replaced by itself, so the length stays the same and a CR LF pair leaves two
// spaces.
QString VehicleOneLineDesc(const QString& desc) {
    QString line = desc;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

bool VehicleUsedInVehicleTrip(EdListConnection* c, int16_t vehicle) {
    store::TFCoreDataAccess* access = EdListStoreAccess(c ? c : nullptr);
    if (!access) {
        EdListDocumentStore* store = EdListCurrentStore();
        // The connection made here is held until the count is done, because the access was
        // obtained from it.
        std::unique_ptr<EdListConnection> own = store ? store->newEditConnection() : nullptr;
        access = own ? EdListStoreAccess(own.get()) : nullptr;
        if (!access)
            return false;
        // Testing for anything but 0, not for above 0, makes a negative answer count as in use.
        return CountRecords(*access, cVehicleTripsTableID,
                            store::Predicate::format(QStringLiteral("vehicle == %d"), {qint64(vehicle)})) !=
               0;
    }
    return CountRecords(*access, cVehicleTripsTableID,
                        store::Predicate::format(QStringLiteral("vehicle == %d"), {qint64(vehicle)})) != 0;
}

// The one shared instance is built on the first call, so it can be filled in at start-up whatever
// order other static objects are built in.
VehicleListHooks& VehicleHooks() {
    static VehicleListHooks hooks;
    return hooks;
}

VehicleEdList::VehicleEdList()
    : EdListTemplate(cVehiclesTableID, kVehiclesListID, 1, 24, kVehicleNameBytes, 256, VehicleCompare) {}

QString VehicleEdList::RecordName(const EdListItemHdrType& record) const {
    const auto* v = dynamic_cast<const Vehicle*>(&record);
    return v ? v->vehicleName : QString();
}

// Only the typed text reaches the hook. While the hook is empty the answer is -1, which keeps "no
// window" apart from the 0 of a cancelled one.
int16_t VehicleEdList::SetUpItem(const QString& text, QObject*, int16_t, int32_t) {
    const auto& setUp = VehicleHooks().setUpModally;
    return setUp ? setUp(text) : int16_t(-1);
}

intptr_t VehicleEdList::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    switch (message) {
    case kEdProcPreFillEdit:
        if (VehicleEdit* edit = editOf(p3)) {
            *edit = VehicleEdit();
            // The buffer has just been reset, so a new vehicle (p2 of 0) starts with empty fields
            // and nothing stays from the entry edited before.
            if (p2 > 0) {
                const Vehicle& v = *GetElement(int16_t(p2), connection);
                edit->name = v.vehicleName;
                edit->desc = v.vehicleDesc;
                edit->image = v.vehicleImage;
                edit->inactive = v.GetIsHidden() ? 1 : 0;
            }
        }
        return 0;
    case kEdProcEditToRecord: {
        const VehicleEdit* edit = editOf(p1);
        auto* record = dynamic_cast<Vehicle*>(reinterpret_cast<EdListItemHdrType*>(p2));
        // Only these four fields are written; the rest of the record, such as its time stamp,
        // stays as it was.
        if (edit && record) {
            record->vehicleName = edit->name;
            record->vehicleDesc = edit->desc;
            record->vehicleImage = edit->image;
            record->SetIsHidden(edit->inactive != 0);
        }
        return 0;
    }
    case kEdProcPopupRow: {
        // The row number sits in the upper 16 bits of p1: 0x00030000 asks for display row 3. A row
        // without a record gives 0 and is left unfilled.
        const int16_t rec = EdListIndexToItem(this, int16_t(p1 >> 16), kEdListDisplayIndex);
        auto* row = reinterpret_cast<PopUpRow*>(p2);
        if (rec > 0 && row) {
            const Vehicle& v = *GetElement(rec);
            BuildPopUpStrings(reinterpret_cast<PopUpList*>(p3), *row,
                              {VehicleCutUtf8(v.vehicleName, kVehiclePopupNameBytes),
                               VehicleCutUtf8(v.vehicleDesc, kVehiclePopupDescBytes)});
        }
        return 0;
    }
    // Element 0 is no vehicle but holds the key to search with. A p2 of -1 sets the highest name;
    // otherwise p2 must point to a QString.
    case kEdProcSetKeyName:
        GetElement(0)->vehicleName = p2 == -1 ? EdListMaxName() : *reinterpret_cast<const QString*>(p2);
        return 0;
    case kEdProcClearKeyName:
        GetElement(0)->vehicleName = QStringLiteral("");
        return 0;
    case kEdProcGetName:
    case kEdProcGetDropString:
        if (auto* text = reinterpret_cast<QString*>(p2))
            *text = GetElement(int16_t(p1))->vehicleName;
        return 0;
    // The warning is shown here, on the window in p2, so the caller gets only 0 for a refusal or 1
    // for consent.
    case kEdProcCanDelete:
        if (VehicleUsedInVehicleTrip(reinterpret_cast<EdListConnection*>(p3), int16_t(p1))) {
            TFWarnMsg(kVehicleWarnUsedByTrip, reinterpret_cast<TFWindowRef>(p2));
            return 0;
        }
        return 1;
    case kEdProcGetListName:
        if (auto* text = reinterpret_cast<QString*>(p1))
            *text = GetIndNSString(p2 != 0 ? 850 : 800, kListNameIndex);
        return 0;
    // Here 0 means the name was taken over and 1 that the buffer or the text was lacking, the
    // reverse of a yes-or-no answer.
    case kEdProcSetNewItemName:
        if (VehicleEdit* edit = editOf(p1); edit && p2) {
            edit->name = *reinterpret_cast<const QString*>(p2);
            return 0;
        }
        return 1;
    case kEdProcGetEditName:
        // The buffer itself keeps the whole name; only this answer is cut, to 30 bytes. A name of
        // 16 "é" is 32 bytes long and comes back as 15 of them.
        if (const VehicleEdit* edit = editOf(p1); edit && p2)
            *reinterpret_cast<QString*>(p2) = VehicleCutUtf8(edit->name, kVehicleNameBytes - 1);
        return 0;
    case kEdProcInitViews:
        EdListSetViewIds(views.empty() ? nullptr : views[0].get(),
                         {.windowId = 15026, .formId = 14350, .popupListId = 15555, .critResId = 3028,
                          .allowsSetUp = true});
        return 0;
    case kEdProcCritChoiceCount:
        return EdListTwoChoiceCount(this, view);
    case kEdProcCritChoiceName:
        EdListTwoChoiceName(p1, p2, kCritNames, kCritVehicleNames, kCritVehicleNames + 1);
        return 0;
    case kEdProcRowAttributes: {
        const int16_t rec = int16_t(p2);
        if (rec <= 0)
            return 0;
        const Vehicle& v = *GetElement(rec);
        // The caller gets the address of this member, so it must outlive the call; the next row
        // asked for overwrites it. Line breaks are taken out before the cut, so the description
        // stays on one line of the row.
        rowBuffer_ = StringExt::bufferWithNULLSeparatedStrings(
            {VehicleCutUtf8(v.vehicleName, kVehiclePopupNameBytes),
             VehicleCutUtf8(VehicleOneLineDesc(v.vehicleDesc), kVehiclePopupDescBytes)});
        return reinterpret_cast<intptr_t>(&rowBuffer_);
    }
    case kEdProcSetTimeStamp:
        if (auto* record = dynamic_cast<Vehicle*>(reinterpret_cast<EdListItemHdrType*>(p1)))
            record->timeStamp = uint32_t(p2);
        return 0;
    // Vehicles have no levels, so no depth is tested; p1 is read as the typed text, and 1 refuses
    // it.
    case kEdProcNewSubTooDeep:
        // A typed name offered for adding that a vehicle already bears.
        if (const auto* text = reinterpret_cast<const QString*>(p1);
            text && EdListFindDuplicate(this, 0, *text, 0, 0) > 0) {
            TFWarnMsg(kVehicleWarnNameExists, nullptr);
            return 1;
        }
        return 0;
    case kEdProcEditIsActive: {
        const VehicleEdit* edit = editOf(p1);
        return edit && edit->inactive == 0 ? 1 : 0;
    }
    case kEdProcCanHaveSubs:
        return 0;
    default:
        return EdListPlainProc(this, message, p1, p2);
    }
}

bool VehicleEdList::Purge(EdListConnection* c, std::vector<EdListPurge>& purges, const DateType&) {
    // Without a connection, an entry for this list or a request to purge it, there is nothing to
    // do, and that counts as success.
    if (!c || size_t(listId) >= purges.size() || !purges[size_t(listId)].purgeList())
        return true;
    const TFBitMap* used = purges[size_t(listId)].usedBitmap();
    c->beginTransaction();
    bool ok = true;
    // Record numbers are 16 bits wide in the calls below, so the loop ends at kEdListMaxRecNum at
    // the latest.
    const int32_t highest = std::min<int32_t>(HighestUsedRecNum(), kEdListMaxRecNum);
    for (int32_t r = 1; ok && r <= highest; ++r) {
        Percent(1);
        const Vehicle* v = GetElement(int16_t(r));
        // Without a bitmap no vehicle counts as used, and each one not yet deleted goes. The first
        // failed delete ends the loop, and endTransaction is told through ok.
        if (!v->GetDeleted() && !(used && used->GetBit(r)))
            ok = EdListDeleteElement(c, this, 0, int16_t(r));
    }
    if (!c->endTransaction(ok))
        qWarning().noquote() << "vehicles: the purge could not be committed at" << __FILE__ << __LINE__;
    return true;
}

std::unique_ptr<EdListType> makeVehicleList() {
    return std::make_unique<VehicleEdList>();
}

// Null when the list isn't there or is of another type, so callers must test it.
VehicleEdList* gpVehicleList() {
    return dynamic_cast<VehicleEdList*>(EdListTypeToList(kVehiclesListID));
}
