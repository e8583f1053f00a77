/*
 * Builds, copies, compares and resets the in-memory parts of a transaction: its header, its lines
 * and the links between lines. Two kinds of state run side by side: fields that describe the
 * transaction, and working fields that clearTransientData puts back to their defaults. The
 * comparisons name their fields one by one, so a new field takes part only once it is added to
 * them. Lines also convert their flags to and from one packed word, driven by a single table that
 * packing, unpacking and flag copying share.
 */
#include "records/TransactionRecords.h"

#include "core/values/Address.h"

// ---- Master

Master::Master() : lastEditByMO(RecordHooks::currentEditUser()) {}

// Puts back the defaults the class declares for these three fields; everything else in the header
// stays as it is.
void Master::clearTransientData() {
    custFieldData15 = EmptyText();
    alreadyIniCal = false;
    alreadyIniCalChecked = false;
}

QString Master::GetAddressString() const {
    return AddressAsString(addr);
}

QString Master::GetShipToAddressString() const {
    return AddressAsString(shipTo);
}

bool Master::IsDirtyComparedTo(const Master& o) const {
    // Texts go through SameText and the text arrays through SameTexts, while numbers, dates and
    // flags are compared directly. A single mismatch makes the whole chain false and the header
    // dirty. The last editor counts too, so two headers that differ only in who edited them are
    // not the same.
    const bool same =
        transNum == o.transNum && timeStamp == o.timeStamp && modTime == o.modTime && date == o.date &&
        SameText(refDoc, o.refDoc) && SameText(fob, o.fob) && SameText(invTitle, o.invTitle) &&
        terms == o.terms && rep == o.rep && dunningMemo == o.dunningMemo && via == o.via &&
        firstTarg == o.firstTarg && shipDate == o.shipDate && SameText(other1, o.other1) &&
        SameText(sourceDoc, o.sourceDoc) && numItemTargets == o.numItemTargets &&
        SameText(oneTimeMsg, o.oneTimeMsg) && payPeriodEnd == o.payPeriodEnd &&
        payPeriodBegin == o.payPeriodBegin && !(sickAccrued != o.sickAccrued) &&
        !(vacAccrued != o.vacAccrued) && SameText(custFieldData15, o.custFieldData15) &&
        noIncDoc == o.noIncDoc && nameIsTaxable == o.nameIsTaxable && isOldTaxTrans == o.isOldTaxTrans &&
        condensed == o.condensed && isRefund == o.isRefund && toPrint == o.toPrint && toEmail == o.toEmail &&
        isActive == o.isActive && SameText(fiTID, o.fiTID) && SameText(fiBID, o.fiBID) &&
        SameText(fiAccountNumber, o.fiAccountNumber) && SameText(fiAccountType, o.fiAccountType) &&
        SameText(fiTID2, o.fiTID2) && SameText(fiBID2, o.fiBID2) &&
        SameText(fiAccountNumber2, o.fiAccountNumber2) && SameText(fiAccountType2, o.fiAccountType2) &&
        template_ == o.template_ && progInvEstModTime == o.progInvEstModTime &&
        SameText(custPhone, o.custPhone) && SameText(custFax, o.custFax) &&
        SameText(custAltPhone, o.custAltPhone) && SameText(custContact, o.custContact) &&
        SameText(custAltContact, o.custAltContact) && SameText(custEmail, o.custEmail) &&
        SameText(custCcEmail, o.custCcEmail) && doNotMatch == o.doNotMatch && doNotMatch2 == o.doNotMatch2 &&
        lastEditByMO == o.lastEditByMO && SameTexts(addr, o.addr) && SameTexts(shipTo, o.shipTo) &&
        SameTexts(custFieldData, o.custFieldData);
    return !same;
}

// ---- Target

Target::Target() {
    lastEditByMO = RecordHooks::currentEditUser();
}

// Both bases are named because a hand-written copy constructor would otherwise default-construct
// them and lose the fields. The copy shares workObject and workObject2 with the other line, since
// copying a shared pointer does not copy what it points to. Declaring this constructor also means
// there is no implicit move: moving a Target runs this copy.
Target::Target(const Target& other) : DBRecordInfo(other), TargetFields(other) {
    workCount = 0;
    fillAbsentTexts();
}

Target& Target::operator=(const Target& other) {
    if (this == &other) {
        return *this;
    }
    // Assigning TargetFields overwrites workCount along with the rest, so this line's own count is
    // put aside first and written back afterwards.
    const int16_t keepCount = workCount;
    DBRecordInfo::operator=(other);
    TargetFields::operator=(other);
    workCount = keepCount;
    fillAbsentTexts();
    return *this;
}

// Tells a null QString from an empty one: null becomes EmptyText(), while a text that is already
// there, even an empty one, is left alone. Both copy paths end here, so a copied line holds no
// null in these texts.
void Target::fillAbsentTexts() {
    // The list holds pointers so that the assignment reaches the members themselves; a list of
    // QString values would change copies.
    for (QString* text : {&document, &memo, &uom, &other2, &other3, &workText}) {
        if (text->isNull()) {
            *text = EmptyText();
        }
    }
    for (QString& text : custFieldData) {
        if (text.isNull()) {
            text = EmptyText();
        }
    }
}

// Drops the working state, including this line's share in the two work objects and the lists of
// billed activities and trips. workCount, costState and vTargKind keep their values.
void Target::clearTransientData() {
    workBal1 = workBal2 = workBal3 = BalType();
    workText = EmptyText();
    workObject.reset();
    itemFromEst = false;
    workDate = DateType();
    workShort = 0;
    linkTarg = 0;
    linkMaster = 0;
    linkType = 0;
    workFlag1 = workFlag2 = workFlag3 = 0;
    workObject2.reset();
    billedTimeLinks.clear();
    billedMileageLinks.clear();
}

namespace {

// The one-bit flags of the packed word, by bit.
struct BitFlag {
    int bit;
    bool TargetFields::*flag;
};

// Bits 0-1 and 11-12 are absent because they hold the two-bit numbers cleared and isReimb, which
// GetBits1 and SetBits1 handle themselves. Changing a bit here changes the meaning of words that
// were packed before.
constexpr BitFlag kBitFlags[] = {
    {2, &TargetFields::paid},
    {3, &TargetFields::isSource},
    {4, &TargetFields::isSplit},
    {5, &TargetFields::isTransTax},
    {6, &TargetFields::isDiscount},
    {7, &TargetFields::isDeposited},
    {8, &TargetFields::toPrint},
    {9, &TargetFields::noPost},
    {10, &TargetFields::isTaxable},
    {13, &TargetFields::isPurchase},
    {14, &TargetFields::transIsArOrAp},
    {15, &TargetFields::isVat},
    {16, &TargetFields::isSale},
    {17, &TargetFields::isPurchOrd},
    {18, &TargetFields::isReceipt},
    {19, &TargetFields::isValAdj},
    {20, &TargetFields::received},
    {21, &TargetFields::isItemRcpt},
    {22, &TargetFields::isFinChrg},
    {23, &TargetFields::hasPayItem},
    {24, &TargetFields::isBeginBal},
    {25, &TargetFields::isVatPurchase},
    {26, &TargetFields::isEstimate},
    {27, &TargetFields::manualVat},
    {28, &TargetFields::isAppliedDiscount},
};

} // namespace

// Packs the two small numbers first, then sets one bit for each true flag. With cleared 2, isReimb
// 1 and paid as the one true flag, the word is 2 + 2048 + 4 = 2054. The masks keep a larger number
// from spilling into neighbouring flags: an isReimb of 5 is packed as 1.
TBitsType40 Target::GetBits1() const {
    TBitsType40 bits =
        static_cast<TBitsType40>(cleared & 0x3) | (static_cast<TBitsType40>(isReimb & 0x3) << 11);
    for (const BitFlag& f : kBitFlags) {
        if (this->*f.flag) {
            bits |= TBitsType40{1} << f.bit;
        }
    }
    return bits;
}

// The reverse of GetBits1: 2054 gives cleared 2, isReimb 1 and paid true. Flags whose bit is 0 are
// set to false, so nothing from before survives in them; toEmail and isActive have no bit and stay
// unchanged.
void Target::SetBits1(TBitsType40 bits) {
    cleared = static_cast<uint8_t>(bits & 0x3);
    isReimb = static_cast<int16_t>((bits >> 11) & 0x3);
    for (const BitFlag& f : kBitFlags) {
        this->*f.flag = ((bits >> f.bit) & 1) != 0;
    }
}

void Target::CopyBit1Bools(const Target& other) {
    for (const BitFlag& f : kBitFlags) {
        this->*f.flag = other.*f.flag;
    }
    // These two have no entry in the table, so the loop does not reach them.
    toEmail = other.toEmail;
    isActive = other.isActive;
    isReimb = other.isReimb;
    cleared = other.cleared;
}

bool Target::IsDirtyComparedTo(const Target& o) const {
    if (isSource != o.isSource) {
        return true;
    }
    if (date != o.date || accnt != o.accnt || master != o.master || clas != o.clas ||
        !SameText(document, o.document) || name != o.name || amount != o.amount) {
        return true;
    }
    // Both lines agree on isSource by now, so testing this one is enough.
    if (!isSource && (quantity != o.quantity || unitPrice != o.unitPrice)) {
        return true;
    }
    const bool same =
        payMeth == o.payMeth && SameText(memo, o.memo) && thisTarg == o.thisTarg && nextTarg == o.nextTarg &&
        dueDate == o.dueDate && isAppliedDiscount == o.isAppliedDiscount && manualVat == o.manualVat &&
        isEstimate == o.isEstimate && isVatPurchase == o.isVatPurchase && isBeginBal == o.isBeginBal &&
        hasPayItem == o.hasPayItem && isFinChrg == o.isFinChrg && isItemRcpt == o.isItemRcpt &&
        received == o.received && isValAdj == o.isValAdj && isReceipt == o.isReceipt &&
        isPurchOrd == o.isPurchOrd && isSale == o.isSale && isVat == o.isVat &&
        transIsArOrAp == o.transIsArOrAp && isPurchase == o.isPurchase && isReimb == o.isReimb &&
        isTaxable == o.isTaxable && noPost == o.noPost && toPrint == o.toPrint && toEmail == o.toEmail &&
        isActive == o.isActive && isDeposited == o.isDeposited && isDiscount == o.isDiscount &&
        isTransTax == o.isTransTax && isSplit == o.isSplit && paid == o.paid && cleared == o.cleared &&
        !(openBalance != o.openBalance) && !(openQty != o.openQty) && siblingAccnt == o.siblingAccnt &&
        siblingName == o.siblingName && view == o.view && latestLinkDate == o.latestLinkDate &&
        !(vatAmount != o.vatAmount) && vatCode == o.vatCode && !(cogsAmount != o.cogsAmount) &&
        serviceDate == o.serviceDate && SameText(other2, o.other2) && SameText(other3, o.other3) &&
        usesBilledDate == o.usesBilledDate && overridden == o.overridden &&
        liabCarryover == o.liabCarryover && majorPayItem == o.majorPayItem &&
        unrecordedLiab == o.unrecordedLiab && minorPayItem == o.minorPayItem &&
        manuallyClosed == o.manuallyClosed && dontPrintTarg == o.dontPrintTarg && isLCB == o.isLCB &&
        isCCFee == o.isCCFee && itemFromEst == o.itemFromEst && payItem == o.payItem &&
        !(yearToDate != o.yearToDate) && !(wageBase != o.wageBase) && SameText(uom, o.uom) &&
        !(markup != o.markup) && !(nomTotal != o.nomTotal) && billedDate == o.billedDate &&
        thruDate == o.thruDate && isEqualToDate(reconcileDate, o.reconcileDate) && workFlag1 == o.workFlag1 &&
        vTargKind == o.vTargKind && item == o.item && lastEditByMO == o.lastEditByMO &&
        SameTexts(custFieldData, o.custFieldData);
    return !same;
}

// The working state comes on top of the dirty check, which already covers workFlag1. workObject is
// compared by pointer, so two equal but separate objects make the lines differ. workObject2 and
// workCount take no part.
bool Target::operator==(const Target& o) const {
    return !IsDirtyComparedTo(o) && linkTarg == o.linkTarg && linkMaster == o.linkMaster &&
           workObject == o.workObject && workBal1 == o.workBal1 && workBal2 == o.workBal2 &&
           workBal3 == o.workBal3 && workDate == o.workDate && linkType == o.linkType &&
           workFlag2 == o.workFlag2 && workFlag3 == o.workFlag3 && SameText(workText, o.workText) &&
           workShort == o.workShort && billedTimeLinks == o.billedTimeLinks &&
           billedMileageLinks == o.billedMileageLinks;
}

// ---- Link

std::shared_ptr<Link> Link::copy() const {
    auto link = Link::link();
    link->copyFrom(*this);
    return link;
}

// Afterwards both links point to one amount object; calling setAmount on either replaces its own
// pointer and leaves the other link's amount in place. The record number and the isDirty and
// deleted marks come along as well.
void Link::copyFrom(const Link& o) {
    setTOne(o.tOne);
    setTTwo(o.tTwo);
    setMTwo(o.mTwo);
    setAmount(o.amount);
    setDate(o.date);
    sibling = o.sibling;
    type = o.type;
    secondary = o.secondary;
    direct = o.direct;
    tOneIsSource = o.tOneIsSource;
    billCredPrinted = o.billCredPrinted;
    setMOne(o.mOne);
    recNum = o.recNum;
    isDirty = o.isDirty;
    deleted = o.deleted;
}

// isDirty and deleted count, so a link and its copy stop being the same once one of them is
// marked.
bool Link::same(const Link& o) const {
    return tOne == o.tOne && tTwo == o.tTwo && mOne == o.mOne && mTwo == o.mTwo && sibling == o.sibling &&
           type == o.type && secondary == o.secondary && direct == o.direct &&
           tOneIsSource == o.tOneIsSource && billCredPrinted == o.billCredPrinted && isDirty == o.isDirty &&
           deleted == o.deleted && RecordAmounts::isEqualTo(amount, o.amount) && isEqualToDate(date, o.date);
}

// Makes the link look unrecorded and unchanged, while its ends, amount, date and type stay.
void Link::clearTransientData() {
    recNum = 0;
    isDirty = false;
    deleted = false;
}

// A link without an amount object counts as 0.
double Link::amountAsNumber() const {
    if (!amount) {
        return 0.0;
    }
    const BalType bal = amount->bal();
    return NumberExt::numberWithBalType(&bal);
}

double Link::amountWithTargetSign() const {
    // Looks up the end that is not the source. With tOneIsSource set, that is tTwo: if its stored
    // amount is -50, a link amount of 50 stays 50; if it is 50 or 0, the result is -50.
    const std::optional<BalType> other = RecordHooks::targetAmount(tOneIsSource ? tTwo : tOne);
    if (other && *other < BalType()) {
        return amountAsNumber();
    }
    return -amountAsNumber();
}

QString Link::description() const {
    const auto amountText = [](double v) { return QString::number(v, 'f', 2); };
    // Each arg() call fills the lowest-numbered marker still left, so the calls must stay in the
    // order of the numbers. The last value needs the other line's amount, so building this text
    // also performs that lookup.
    return QStringLiteral("recNum:%1 sibling:%2 mOne:%3 mTwo:%4 tOne:%5 tTwo:%6 type:%7 date:%8 amount:%9 "
                          "perspectiveAmt:%10")
        .arg(recNum)
        .arg(sibling)
        .arg(mOne)
        .arg(mTwo)
        .arg(tOne)
        .arg(tTwo)
        .arg(type)
        .arg(date.isNull() ? QStringLiteral("(null)") : date.toUTC().toString(Qt::ISODate))
        .arg(amountText(amountAsNumber()))
        .arg(amountText(amountWithTargetSign()));
}
