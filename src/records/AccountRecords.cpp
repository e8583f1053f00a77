/*
 * Compares account, name and item records and prepares names for use as jobs. Each comparison is
 * written out field by field, so a field added to a record takes no part until it is listed here.
 * Accnt and Item answer whether two records are equal, while Name answers the reverse and must
 * first recognise the other list entry as a Name. A new job copies from the name above it, and its
 * job fields can be put back to their starting values.
 */
#include "records/AccountRecords.h"

// ---- Accnt

QString Accnt::GetfiAccountType() const {
    // Case does not matter, so "credit" also gives "CREDITCARD", while "SAVINGS" comes back as
    // stored. operator== compares the stored field, not this result.
    if (fiAccountType.isEmpty() || fiAccountType.compare(QLatin1String("CREDIT"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("CREDITCARD");
    }
    return fiAccountType;
}

// Of the inherited fields only isHidden is compared. timeStamp and ccMemo count although they are
// held in memory only.
bool Accnt::operator==(const Accnt& o) const {
    return isHidden == o.isHidden && SameText(number, o.number) && SameText(name, o.name) &&
           RecordAmounts::isEqualTo(endingBal, o.endingBal) && color == o.color &&
           reimbAccnt == o.reimbAccnt && parent == o.parent && delCount == o.delCount &&
           usualVatCode == o.usualVatCode && deleted == o.deleted && isOneLine == o.isOneLine &&
           isReimb == o.isReimb && isPayrollAccount == o.isPayrollAccount && subLevel == o.subLevel &&
           special == o.special && type == o.type && isEqualToDate(firstOpenDate, o.firstOpenDate) &&
           SameText(bankNum, o.bankNum) && SameText(desc, o.desc) && SameText(lastHandDoc, o.lastHandDoc) &&
           SameText(lastPrintDoc, o.lastPrintDoc) && serviceChargeAccnt == o.serviceChargeAccnt &&
           isEqualToDate(serviceChargeDate, o.serviceChargeDate) && interestAccnt == o.interestAccnt &&
           isEqualToDate(interestDate, o.interestDate) && isEqualToDate(lastStmtDate, o.lastStmtDate) &&
           ccPmtAccnt == o.ccPmtAccnt && ccPayee == o.ccPayee && timeStamp == o.timeStamp &&
           SameText(ccMemo, o.ccMemo) && taxLineID == o.taxLineID && fiDownloadMethod == o.fiDownloadMethod &&
           SameText(fiBID, o.fiBID) && fiSettingsRecNum == o.fiSettingsRecNum &&
           SameText(fiAccountNumber, o.fiAccountNumber) && SameText(fiAccountType, o.fiAccountType) &&
           SameText(fiRoutingNumber, o.fiRoutingNumber);
}

// ---- Name

void Name::ClearJobInfo() {
    // These are the values a newly constructed Name has. estimateTotal becomes the empty amount,
    // not the zero amount that endingBal starts with, and parent is kept.
    jobDescription = EmptyText();
    jobType = 0;
    jobStatus = 0;
    jobStart = DateType();
    jobProjectedEnd = DateType();
    jobEnd = DateType();
    estimateTotal = RecordAmounts::emptyDollar();
    estimateRecNum = 0;
}

void Name::PrefillFromParent(const Name& p) {
    // Overwrites whatever the fields hold, so it has to run before input is applied to the new
    // job. name, type, parent and endingBal are not touched: linking the job to p is left to the
    // caller.
    isHidden = p.isHidden;
    rep = p.rep;
    creditLimit = p.creditLimit;
    taxItem = p.taxItem;
    terms = p.terms;
    nameType = p.nameType;
    // With p.parent at 0, p is at the top level and this name keeps its own job type, status and
    // dates. With p.parent at 12, p is itself a job and they are taken over. The estimate fields
    // and jobDescription are copied in both cases.
    if (p.parent != 0) {
        jobType = p.jobType;
        jobStatus = p.jobStatus;
        jobStart = p.jobStart;
        jobProjectedEnd = p.jobProjectedEnd;
        jobEnd = p.jobEnd;
    }
    estimateTotal = p.estimateTotal;
    estimateRecNum = p.estimateRecNum;
    taxable = p.taxable;
    first = p.first;
    mi = p.mi;
    last = p.last;
    addr = p.addr;
    cityOLD = p.cityOLD;
    stateOLD = p.stateOLD;
    zipOLD = p.zipOLD;
    shipTo = p.shipTo;
    tel1 = p.tel1;
    tel2 = p.tel2;
    initials = p.initials;
    faxNum = p.faxNum;
    contact1 = p.contact1;
    contact2 = p.contact2;
    taxID = p.taxID;
    resaleNum = p.resaleNum;
    note = p.note;
    shipToNote = p.shipToNote;
    nameOnCheck = p.nameOnCheck;
    noteOrAccNum = p.noteOrAccNum;
    jobDescription = p.jobDescription;
    salutation = p.salutation;
    companyName = p.companyName;
    customField = p.customField;
    email = p.email;
    emailUUID = p.emailUUID;
    ccEmail = p.ccEmail;
    ccEmailUUID = p.ccEmailUUID;
    mainPhoneUUID = p.mainPhoneUUID;
    shouldSync = p.shouldSync;
    street1 = p.street1;
    street2 = p.street2;
    street3 = p.street3;
    street4 = p.street4;
    city = p.city;
    region = p.region;
    postalCode = p.postalCode;
    country = p.country;
    addressUUID = p.addressUUID;
}

bool Name::IsDirtyComparedTo(const EdListItemHdrType* other) const {
    // The cast gives null for a null pointer as well as for an entry that is not a Name. Both
    // answer false, the same as an unchanged name.
    const auto* o = dynamic_cast<const Name*>(other);
    if (o == nullptr) {
        return false;
    }
    const auto emptyAmount = [](const TFBalTypeRef& a) { return a && a->isEmpty(); };
    // The credit limit is compared by == and also by whether it is empty, so an empty limit
    // against one that is not empty is a change whatever == says. A limit that is none counts as
    // not empty.
    const bool same =
        isHidden == o->isHidden && SameText(name, o->name) && SameText(first, o->first) &&
        SameText(mi, o->mi) && SameText(last, o->last) && SameText(tel1, o->tel1) &&
        SameText(tel2, o->tel2) && SameText(initials, o->initials) && SameText(faxNum, o->faxNum) &&
        SameText(contact1, o->contact1) && SameText(contact2, o->contact2) && SameText(taxID, o->taxID) &&
        SameText(resaleNum, o->resaleNum) && SameText(note, o->note) &&
        SameText(nameOnCheck, o->nameOnCheck) && SameText(noteOrAccNum, o->noteOrAccNum) &&
        SameText(jobDescription, o->jobDescription) && SameText(salutation, o->salutation) &&
        SameText(companyName, o->companyName) && SameText(email, o->email) && SameText(ccEmail, o->ccEmail) &&
        SameText(notes, o->notes) && SameText(shipToNote, o->shipToNote) && SameTexts(addr, o->addr) &&
        SameTexts(shipTo, o->shipTo) && is1099Vendor == o->is1099Vendor && taxable == o->taxable &&
        nameType == o->nameType && terms == o->terms && jobStart == o->jobStart &&
        jobProjectedEnd == o->jobProjectedEnd && jobEnd == o->jobEnd && jobStatus == o->jobStatus &&
        taxItem == o->taxItem && rep == o->rep && parent == o->parent && creditLimit == o->creditLimit &&
        emptyAmount(creditLimit) == emptyAmount(o->creditLimit) && jobType == o->jobType &&
        shouldSync == o->shouldSync && RecordAmounts::isEqualTo(endingBal, o->endingBal) &&
        SameTexts(customField, o->customField) && SameTexts(street1, o->street1) &&
        SameTexts(street2, o->street2) && SameTexts(street3, o->street3) && SameTexts(street4, o->street4) &&
        SameTexts(city, o->city) && SameTexts(region, o->region) && SameTexts(postalCode, o->postalCode) &&
        SameTexts(country, o->country);
    return !same;
}

// ---- Item

Item::Item() {
    // These three have no initialiser in the class, so they become zero quantities here. The 20
    // group slots get QuantityType(), the value reorderPoint also starts with.
    qtyOnHand.SetZeroQty();
    valOnHand.SetZeroQty();
    avgCost.SetZeroQty();
    groupQty.fill(QuantityType());
}

// Stock figures (qtyOnOrder, qtyOnHand, valOnHand, avgCost) and latestTargDate are not compared,
// so items that differ in these alone are equal.
bool Item::operator==(const Item& o) const {
    if (!(isHidden == o.isHidden && parent == o.parent && delCount == o.delCount &&
          RecordAmounts::isEqualTo(salesPrice, o.salesPrice) &&
          RecordAmounts::isEqualTo(unitCost, o.unitCost) && postAccnt == o.postAccnt &&
          invAccnt == o.invAccnt && cogsAccnt == o.cogsAccnt && prefVendor == o.prefVendor &&
          reorderPoint == o.reorderPoint && latestTargNum.value == o.latestTargNum.value &&
          taxAgency == o.taxAgency && usualVatCode == o.usualVatCode &&
          usualPurchVatCode == o.usualPurchVatCode && paymentMethod == o.paymentMethod &&
          subCount == o.subCount && itemWord == o.itemWord && timeStamp == o.timeStamp &&
          depositType == o.depositType && deleted == o.deleted && isPassedThru == o.isPassedThru &&
          isGroup == o.isGroup && special == o.special && subLevel == o.subLevel &&
          printSubs == o.printSubs && taxable == o.taxable && type == o.type && SameText(name, o.name) &&
          SameText(taxDistrict, o.taxDistrict) && SameText(desc, o.desc) &&
          SameText(purchaseDesc, o.purchaseDesc) && SameTexts(custFieldData, o.custFieldData))) {
        return false;
    }
    // All 20 slots are compared, not just the first subCount. Two items with subCount 2 still
    // differ if subItems[5] differs, so slots beyond the count matter too.
    for (size_t i = 0; i < subItems.size(); ++i) {
        if (subItems[i] != o.subItems[i] || groupQty[i] != o.groupQty[i]) {
            return false;
        }
    }
    return true;
}
