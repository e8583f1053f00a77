/*
 * Compares list records field by field, so that two copies are equal only if their contents and
 * their bookkeeping agree. Every operator includes the hidden and deleted flags, delCount and
 * timeStamp, so records that read the same to a user still differ after a change to one of these.
 * Text goes through SameText, and some dates and amounts through helpers of their own. The fields
 * are listed by hand: one added to a record is ignored until it is added to its operator too.
 */
#include "records/ListRecords.h"

bool Memo::operator==(const Memo& o) const {
    return isHidden == o.isHidden && delCount == o.delCount && timeStamp == o.timeStamp &&
           deleted == o.deleted && SameText(name, o.name);
}

bool Ship::operator==(const Ship& o) const {
    return isHidden == o.isHidden && delCount == o.delCount && timeStamp == o.timeStamp &&
           deleted == o.deleted && SameText(name, o.name);
}

bool PayMeth::operator==(const PayMeth& o) const {
    return isHidden == o.isHidden && masEnabled == o.masEnabled && delCount == o.delCount &&
           timeStamp == o.timeStamp && deleted == o.deleted && SameText(name, o.name);
}

// All the terms figures take part, so two terms with the same name but dueDays of 30 and 45 are
// different.
bool Term::operator==(const Term& o) const {
    return isHidden == o.isHidden && dueDays == o.dueDays && discPerc == o.discPerc &&
           discDays == o.discDays && delCount == o.delCount && timeStamp == o.timeStamp &&
           termsType == o.termsType && deleted == o.deleted && minDays == o.minDays && SameText(name, o.name);
}

namespace {
// Shared by the tree records that need no further fields; K must have all the members named here.
// Parent and level count, so an entry moved to another parent no longer equals its earlier copy,
// even under the same name.
template <class K>
bool sameTreeEntry(const K& a, const K& b) {
    return a.isHidden == b.isHidden && a.parent == b.parent && a.subLevel == b.subLevel &&
           a.delCount == b.delCount && a.timeStamp == b.timeStamp && a.deleted == b.deleted &&
           SameText(a.name, b.name);
}
} // namespace

bool Proj::operator==(const Proj& o) const {
    return sameTreeEntry(*this, o);
}

bool NType::operator==(const NType& o) const {
    return sameTreeEntry(*this, o);
}

bool JobTypeDisk::operator==(const JobTypeDisk& o) const {
    return sameTreeEntry(*this, o);
}

// Both texts must match, so a new description alone makes the records differ.
bool Vehicle::operator==(const Vehicle& o) const {
    return isHidden == o.isHidden && delCount == o.delCount && timeStamp == o.timeStamp &&
           deleted == o.deleted && SameText(vehicleName, o.vehicleName) &&
           SameText(vehicleDesc, o.vehicleDesc);
}

// The reminder date is compared by isEqualToDate instead of ==, while the flags and counters are
// compared directly.
bool ToDo::operator==(const ToDo& o) const {
    return isHidden == o.isHidden && isEqualToDate(remindDate, o.remindDate) && delCount == o.delCount &&
           timeStamp == o.timeStamp && editFlag == o.editFlag && addToiCal == o.addToiCal &&
           deleted == o.deleted && isDone == o.isDone && SameText(toDoText, o.toDoText);
}

// The tree fields are written out here instead of using sameTreeEntry, so a change to that helper
// does not reach this operator. Both the next and the subsequent date are compared, each with its
// original day, so two schedules that agree only on the next date are different.
bool MTrans::operator==(const MTrans& o) const {
    return isHidden == o.isHidden && tView == o.tView && freq == o.freq &&
           RecordAmounts::isEqualTo(amount, o.amount) && isEqualToDate(nextDate, o.nextDate) &&
           isEqualToDate(subseqDate, o.subseqDate) && origDay == o.origDay &&
           subseqOrigDay == o.subseqOrigDay && masterRec == o.masterRec && isGroup == o.isGroup &&
           enterType == o.enterType && sourceAccnt == o.sourceAccnt && numLeft == o.numLeft &&
           daysInAdvance == o.daysInAdvance && addToiCal == o.addToiCal && parent == o.parent &&
           subLevel == o.subLevel && delCount == o.delCount && timeStamp == o.timeStamp &&
           deleted == o.deleted && SameText(name, o.name);
}

// Two time stamps are compared, modTimeStamp and timeStamp, and a difference in either is enough.
// The tree fields are repeated here as well.
bool MemRptDisk::operator==(const MemRptDisk& o) const {
    return isHidden == o.isHidden && memRptRecNum == o.memRptRecNum && modTimeStamp == o.modTimeStamp &&
           isGroup == o.isGroup && parent == o.parent && subLevel == o.subLevel && delCount == o.delCount &&
           timeStamp == o.timeStamp && deleted == o.deleted && SameText(name, o.name);
}

// The amounts here, such as defaultAmount, payLimit and balance, are compared with plain ==,
// unlike the amount in MTrans. The running balance takes part, so two copies of a pay item differ
// as soon as one balance moves.
bool PayItemType::operator==(const PayItemType& o) const {
    return isHidden == o.isHidden && SameText(name, o.name) && payItemType == o.payItemType &&
           defaultAmount == o.defaultAmount && payLimit == o.payLimit && balance == o.balance &&
           expenseAccount == o.expenseAccount && liabilityAccount == o.liabilityAccount && state == o.state &&
           locality == o.locality && taxAuthority == o.taxAuthority && typeStrId == o.typeStrId &&
           w2Tracking == o.w2Tracking && adjustGross == o.adjustGross &&
           basedOnQuantity == o.basedOnQuantity && FUTA_credit == o.FUTA_credit &&
           limitIsAnnual == o.limitIsAnnual && isEmployeeRec == o.isEmployeeRec &&
           isStateRec == o.isStateRec && paidByCompany == o.paidByCompany &&
           paidByEmployee == o.paidByEmployee && isLocalTax == o.isLocalTax && deleted == o.deleted &&
           special == o.special && taxEffects == o.taxEffects && delCount == o.delCount &&
           timeStamp == o.timeStamp && sdiLimit == o.sdiLimit;
}
