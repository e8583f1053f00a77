/*
 * Lists a customer:job's billable trips as window rows, hides or bills trips by rewriting their
 * status in the store, and offers these steps to the billable window through hooks.
 * TeMileageInitList fills the state's rows and then their texts; at OK ProcessMileageList bills
 * the hidden trips and counts the chosen ones. Once lines carry trip links, TeMarkMileageBilled
 * turns those links into billed trips. Both writers go through billTrip, so a trip ends in the
 * same status whether it was hidden or put on a form.
 */
#include "timejobs/billing/BillableMileage.h"

#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "timejobs/billing/BillableCosts.h"
#include "timejobs/mileage/VehicleTrips.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransType.h"

namespace {

// The list holds trips whose stored status is still billable, so a link on one of the form's lines
// is what tells here that the form has already taken a trip.
bool onThisForm(const TransType* trans, int32_t recNum) {
    if (!trans) {
        return false;
    }
    for (int16_t i = 1; i <= trans->lastTarg; ++i) {
        for (const BilledLink& link : trans->targs[size_t(i)].billedMileageLinks) {
            if (link.recNum == recNum) {
                return true;
            }
        }
    }
    return false;
}

TeMileageRow rowOf(const MileageListEntry& e, const TransType* trans) {
    TeMileageRow r;
    r.recNum = e.recNum;
    r.use = onThisForm(trans, e.recNum) ? kTmExpInThisForm : kTmExpNotChosen;
    r.deleteIt = 0;
    r.date = e.endDate;
    r.job = e.customer;
    r.item = e.item;
    r.clas = e.clas;
    r.miles = e.totalMiles;
    r.rate = e.billingRate;
    r.amount = e.billingAmount;
    r.note = e.notes;
    return r;
}

// Sets a trip billed by its record number alone: one whose date was edited since is still billed. A trip
// gone from the store is skipped; false only when the store refused the write.
bool billTrip(store::TFCoreDataAccess& c, int32_t recNum) {
    VehicleTrip trip;
    if (!VehicleTripDBRead(c, nullptr, recNum, trip)) {
        return true;
    }
    trip.billingStatus = kTripBilled;
    return VehicleTripDBWrite(c, recNum, trip) != 0;
}

} // namespace

bool TeMileageInitList(TmExpEdit& s) {
    s.mileage.clear();
    // No customer:job gives an empty list and success; no connection is a failure.
    if (!s.connection || s.customerJob <= 0) {
        return s.connection != nullptr;
    }
    MileageCrit crit;
    crit.billingStatus = kTripBillable;
    const int16_t job = s.customerJob;
    // Exactly the form's job: trips of its sub-jobs are billed from their own forms.
    MileageFilterProc onlyThisJob = [job](MileageList&, const VehicleTrip& trip, void*) {
        return trip.customer == job;
    };
    std::unique_ptr<MileageList> list = MileageList::MileageListNew(s.connection);
    if (!list || !list->Create(crit, {}, std::move(onlyThisJob), MileageListKind::Keep, kMileageSortJobs,
                               kMileageListEntrySize, &s, nullptr)) {
        return false;
    }
    list->Sort(kMileageSortJobs);
    s.mileage.reserve(size_t(list->count()));
    for (int32_t i = 0; i < list->count(); ++i) {
        s.mileage.push_back(rowOf(list->GetEntry(i), s.trans));
    }
    TeMileageItemNotes(s);
    return true;
}

void TeMileageItemNotes(TmExpEdit& s) {
    for (TeMileageRow& r : s.mileage) {
        // The item's text needs a positive item number that ListItem finds; otherwise the row's
        // text is empty and does not fall back on the trip's note.
        const Item* item = !s.useNotes && r.item > 0 ? ListItem(r.item) : nullptr;
        r.text = s.useNotes ? r.note : item ? item->desc : QString();
    }
}

QString TeMileageXferStatus(const TmExpEdit& s) {
    if (s.combineActivities) {
        return QStringLiteral("Transfer item descriptions; combine activities.");
    }
    return s.useNotes ? QStringLiteral("Transfer mileage notes; don't combine activities.")
                      : QStringLiteral("Transfer item descriptions; don't combine activities.");
}

int32_t ProcessMileageList(store::TFCoreDataAccess& c, TmExpEdit& s) {
    int32_t chosen = 0;
    for (const TeMileageRow& r : s.mileage) {
        if (r.use == kTmExpChosen) {
            // A chosen row counts even with its hide box set, and a row already in this form is
            // neither counted nor hidden. With two chosen rows and one hidden, unchosen row the
            // result is 2 and one trip is written.
            ++chosen;
        } else if (r.deleteIt && r.use == kTmExpNotChosen && !billTrip(c, r.recNum)) {
            return -1;
        }
    }
    return chosen;
}

bool TeMarkMileageBilled(store::TFCoreDataAccess& c, TransType& t) {
    store::BeginTransaction(c);
    bool ok = true;
    for (int16_t i = 0; ok && i <= t.lastTarg; ++i) {
        Target& line = t.targs[size_t(i)];
        for (const BilledLink& link : line.billedMileageLinks) {
            if (!billTrip(c, link.recNum)) {
                ok = false;
                break;
            }
        }
        if (ok) {
            line.billedMileageLinks.clear();
        }
    }
    // An error from the close itself also makes the result false, even when each trip was written.
    const store::Error closed = store::EndTransaction(c, ok);
    return ok && !closed.isSet();
}

bool TeHasUnbilledMileage(store::TFCoreDataAccess& c, int16_t customerJob) {
    store::Context* context = c.managedObjectContext();
    if (!context || customerJob <= 0) {
        return false;
    }
    store::FetchRequest trips(
        cVehicleTripsTableID,
        store::Predicate::format(QStringLiteral("customer == %d AND billingStatus == %d"),
                                 {qint64(customerJob), qint64(kTripBillable)}));
    // Only existence matters, so one match is enough.
    trips.limit = 1;
    return context->count(trips) > 0;
}

void BillableMileageInitMod() {
    BillableMileageHooks& hooks = billableMileageHooks();
    hooks.initList = TeMileageInitList;
    hooks.itemNotes = TeMileageItemNotes;
    hooks.statusString = TeMileageXferStatus;
    hooks.process = ProcessMileageList;
    hooks.markBilled = TeMarkMileageBilled;
    hooks.hasUnbilled = TeHasUnbilledMileage;
}
