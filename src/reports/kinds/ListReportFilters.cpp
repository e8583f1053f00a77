/*
 * Decides which entries of a company list a list report shows, by holding each record against the
 * criteria set on the report. A check gets the criteria and the entry as its own record type, then
 * runs its tests in turn and answers 0 at the first that fails. The tests share a few matchers for
 * text, signed comparison, choice, date range and list membership, and a criterion not in use
 * passes. Payroll dates, tax lines and 1099 categories come from the program's records unless
 * ListReportHooks holds a function in their place.
 */
#include "reports/kinds/ListReportFilters.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListCritBits.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/NameHooks.h"
#include "purchases/T1099.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/PayrollDefaults.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"

#include <cstring>

namespace {

constexpr int16_t kTaxLineTexts = 11700;
constexpr uint16_t kNoTaxLine = 3;

// A record may carry no balance object; a default dollar amount then stands in, so the comparisons
// have a value to work on.
BalType balOf(const TFBalTypeRef& ref) {
    return ref ? ref->bal() : BalType(DollarType());
}

// The edit form's list criterion against an entry's record number; a criterion not in use passes.
class ListMatch {
public:
    // Only a criterion in use is expanded to a bit string, and m_used keeps the match from reading
    // m_bits otherwise. The checks build a ListMatch on the spot, so the expansion is repeated for
    // each entry tested.
    ListMatch(int16_t listId, const EdListCritType& crit) : m_used(CritTypeUsed(crit)) {
        if (m_used)
            m_bits = EdListCritToBitString(EdListTypeToList(listId), 0, crit);
    }
    bool operator()(int16_t recNum) const { return !m_used || DoesELCritMatch(recNum, m_bits); }

private:
    bool m_used;
    EdListCritType m_bits;
};

// A list-report criterion (stored without a selection) as the edit form's criterion.
template <class T>
EdListCritType critOf(const T& c) {
    EdListCritType out;
    out.crit = int16_t(c.crit);
    out.types = c.types;
    out.exclusive = c.exclusive;
    out.blankOnly = c.blankOnly;
    out.nonBlank = c.nonBlank;
    return out;
}

template <size_t N>
bool textPasses(const char (&crit)[N], const QString& field) {
    // An empty criterion must pass before the match is tried: a blank field never contains
    // anything, so an unfiltered report would otherwise lose the entries with blank fields.
    return crit[0] == '\0' || StringInStringCaseInsensitive(CritText(crit), field);
}

template <class D>
bool datePasses(const D& d, const DateType& date) {
    return DateRangePasses(d.lowDate, d.highDate, date);
}

const TCritEditType* critsOf(ReportDefType* report) {
    return report ? report->critEdit.get() : nullptr;
}

template <class R>
const R* recordOf(int16_t listId, int16_t recNum, const EdListItemHdrType* record) {
    // A record handed in saves the lookup; otherwise the entry is read from its list, and a record
    // number below 1 reads nothing. The cast gives null for a missing record or one of another
    // type, which the checks answer with 0.
    if (!record) {
        EdListType* list = EdListTypeToList(listId);
        record = list && recNum > 0 ? list->GetElement(recNum) : nullptr;
    }
    return dynamic_cast<const R*>(record);
}

bool isActive(int16_t listId, int16_t recNum) {
    return EdListIsItemActive(nullptr, EdListTypeToList(listId), recNum);
}

bool activePasses(uint8_t choice, int16_t listId, int16_t recNum) {
    // The status choice is numbered the other way round from ChoicePasses: 1 asks for active
    // entries, 2 for inactive ones. Choice 1 on an active entry becomes ChoicePasses(2, true) and
    // passes.
    return choice == 0 || ChoicePasses(choice == 1 ? 2 : 1, isActive(listId, recNum));
}

BalType totalOf(int16_t listId, int16_t recNum) {
    BalType total = DollarType(0, 0, true);
    EdListGetEndingBal(total, EdListTypeToList(listId), recNum, false);
    return total;
}

int16_t nameKindOfReport(int16_t id) {
    // Two report ids share each name kind; 215 and 216 both give 2. For any other id the 0 makes
    // NameCheckFilterItems skip the report's name criterion.
    if (id == 213 || id == 214)
        return 1;
    if (id == 215 || id == 216)
        return 2;
    if (id == 217 || id == 218)
        return 3;
    if (id == 219 || id == 220)
        return 4;
    return 0;
}

bool anyLinePasses(const char* crit, size_t size, const std::array<QString, 5>& lines) {
    if (crit[0] == '\0')
        return true;
    // Each address line is searched alone, so a criterion that spans two lines is not found.
    const QString needle = CritBufferText(crit, size);
    for (const QString& line : lines)
        if (StringInStringCaseInsensitive(needle, line))
            return true;
    return false;
}

bool nameTextsPass(const ListReportCrits& l, const Name& n) {
    // Index 0 of the address parts is the main address and index 1 the ship-to address; a
    // criterion must stay paired with the right one.
    return textPasses(l.nameCompanyName, n.companyName) && textPasses(l.nameSalutation, n.salutation) &&
           textPasses(l.nameFirstName, n.first) && textPasses(l.nameMidInit, n.mi) &&
           textPasses(l.nameLastName, n.last) && textPasses(l.namePhoneNo, n.tel1) &&
           textPasses(l.nameAltPhoneNo, n.tel2) && textPasses(l.nameFaxNo, n.faxNum) &&
           textPasses(l.nameContactName, n.contact1) && textPasses(l.nameAltContactName, n.contact2) &&
           anyLinePasses(l.nameAddress, sizeof l.nameAddress, n.addr) &&
           anyLinePasses(l.nameShipTo, sizeof l.nameShipTo, n.shipTo) &&
           textPasses(l.nameAddressStreet1, n.street1[0]) && textPasses(l.nameAddressStreet2, n.street2[0]) &&
           textPasses(l.nameAddressStreet3, n.street3[0]) && textPasses(l.nameAddressStreet4, n.street4[0]) &&
           textPasses(l.nameAddressCity, n.city[0]) && textPasses(l.nameAddressState, n.region[0]) &&
           textPasses(l.nameAddressZip, n.postalCode[0]) && textPasses(l.nameAddressCountry, n.country[0]) &&
           textPasses(l.nameEmail, n.email) && textPasses(l.nameShipToStreet1, n.street1[1]) &&
           textPasses(l.nameShipToStreet2, n.street2[1]) && textPasses(l.nameShipToStreet3, n.street3[1]) &&
           textPasses(l.nameShipToStreet4, n.street4[1]) && textPasses(l.nameShipToCity, n.city[1]) &&
           textPasses(l.nameShipToState, n.region[1]) && textPasses(l.nameShipToZip, n.postalCode[1]) &&
           textPasses(l.nameShipToCountry, n.country[1]);
}

bool customFieldsPass(const TCritEditType& c, const Name& n) {
    bool any = false;
    for (const QString& t : c.custFields)
        any = any || !t.isEmpty();
    if (!any)
        return true;
    // Every criterion in use that lines up with a field must be found in it. If none lines up,
    // tested stays false and the name is left out.
    bool tested = false;
    for (size_t k = 0; k < n.customField.size(); ++k) {
        if (c.custFields[k].isEmpty())
            continue;
        tested = true;
        if (!StringInStringCaseInsensitive(c.custFields[k], n.customField[k]))
            return false;
    }
    return tested;
}

bool nameDetailsPass(const TCritEditType& c, const Name& n, int16_t recNum) {
    // No test here looks at the name's kind: a criterion that is set applies to whatever name is
    // checked.
    const ListReportCrits& l = c.listCrits;
    if (!ChoicePasses(l.taxable, n.taxable))
        return false;
    if (CritTypeUsed(critOf(l.nameTaxItem)) && !ListMatch(kItemsListID, critOf(l.nameTaxItem))(n.taxItem))
        return false;
    if (!textPasses(l.nameResaleNum, n.resaleNum) || !textPasses(l.nameAccntNum, n.noteOrAccNum))
        return false;
    if (!ComparePasses(l.nameCreditLimitSign, balOf(n.creditLimit), l.nameCreditLimit) ||
        !ComparePasses(l.nameEstTotalSign, balOf(n.estimateTotal), l.nameEstimateTotal))
        return false;
    if (!datePasses(l.nameStartDate, n.jobStart) || !datePasses(l.nameProjectedEndDate, n.jobProjectedEnd) ||
        !datePasses(l.nameEndDate, n.jobEnd))
        return false;
    if (l.nameJobStatus != 0 && l.nameJobStatus != n.jobStatus)
        return false;
    if (!textPasses(l.nameJobDescription, n.jobDescription))
        return false;
    if (!ChoicePasses(l.nameHasNotes, !n.note.isEmpty()) || !textPasses(l.nameNote, n.note))
        return false;
    if (!textPasses(l.taxID, n.taxID) || !textPasses(l.nameOnCheck, n.nameOnCheck))
        return false;
    if (!ChoicePasses(l.nameIs1099Vendor, n.is1099Vendor))
        return false;
    // The payroll record is read only when a range has both ends set, the same condition under
    // which HireRangePasses tests at all. A range with one end set costs no read and excludes
    // nobody. The answer of the read is not used: an employee without a record is tested with
    // unset dates.
    const bool hireSet = l.nameHireDate.lowDate.GetMonth() != 0 && l.nameHireDate.highDate.GetMonth() != 0;
    const bool releaseSet =
        l.nameReleaseDate.lowDate.GetMonth() != 0 && l.nameReleaseDate.highDate.GetMonth() != 0;
    if (hireSet || releaseSet) {
        DateType hire, release;
        ListReportEmployeeDates(recNum, hire, release);
        if (!HireRangePasses(l.nameHireDate.lowDate, l.nameHireDate.highDate, hire) ||
            !HireRangePasses(l.nameReleaseDate.lowDate, l.nameReleaseDate.highDate, release))
            return false;
    }
    return customFieldsPass(c, n);
}

} // namespace

bool ListReportEmployeeDates(int16_t employee, DateType& hire, DateType& release) {
    // Cleared first, so that a caller that ignores the answer, as nameDetailsPass does, never
    // works with leftover dates.
    hire = release = DateType();
    if (const auto& dates = ListReportHooks().employeeDates)
        return dates(employee, hire, release);
    const auto& read = NameHooks().readEmpData;
    auto record = std::make_unique<TFPEmpType>();
    if (!read || read(nullptr, employee, *record) != kEmpDataFound)
        return false;
    hire = record->hireDate;
    release = record->releaseDate;
    return true;
}

ListReportServices& ListReportHooks() {
    static ListReportServices services;
    return services;
}

bool StringInStringCaseInsensitive(const QString& needle, const QString& text) {
    // QString::contains finds an empty needle in any text, so the empty text has to be refused
    // separately.
    return !text.isEmpty() && text.contains(needle, Qt::CaseInsensitive);
}

bool StringStartsWithExactly(const QString& prefix, const QString& text) {
    return text.startsWith(prefix, Qt::CaseSensitive);
}

QString CritBufferText(const char* buffer, size_t size) {
    if (!buffer)
        return QString();
    // A buffer may be full to its last byte with no NUL, so the search stops at size. Four bytes
    // holding "abcd" give length 4; "ab" and a NUL give length 2.
    const void* end = std::memchr(buffer, 0, size);
    const size_t length = end ? size_t(static_cast<const char*>(end) - buffer) : size;
    return QString::fromUtf8(buffer, qsizetype(length));
}

namespace {

// The comparison of a value with the criterion's, by the order of the two (below 0, 0, above 0).
bool signPasses(uint8_t sign, int order) {
    switch (sign) {
    case 0:
        return order == 0;
    case 1:
        return order < 0;
    case 2:
        return order > 0;
    default:
        return true;
    }
}

} // namespace

bool ComparePasses(uint8_t sign, const BalType& value, const BalType& against) {
    return sign > 2 || signPasses(sign, BalCompare(value, against));
}

bool ComparePasses(uint8_t sign, int16_t value, int16_t against) {
    // Reduces the pair to an order: 10 against 30 gives -1, which passes sign 1 and fails signs 0
    // and 2.
    return signPasses(sign, value < against ? -1 : value > against ? 1 : 0);
}

bool ChoicePasses(uint8_t choice, bool has) {
    return choice == 0 || (choice == 1 && !has) || (choice == 2 && has) || choice > 2;
}

bool DateRangePasses(const DateType& low, const DateType& high, const DateType& date) {
    if (high.GetMonth() != 0 && high.Get() < date.Get())
        return false;
    return !(low.GetMonth() != 0 && low.Get() > date.Get());
}

bool HireRangePasses(const DateType& low, const DateType& high, const DateType& date) {
    if (low.GetMonth() == 0 || high.GetMonth() == 0)
        return true;
    // Unlike DateRangePasses the bounds themselves fail: with a range from 1 to 31 January, 1
    // January is out and 2 January is in.
    return date.Get() > low.Get() && date.Get() < high.Get();
}

bool ItemTypeInClass(uint8_t typeClass, int16_t type) {
    // The class is a code of its own, not an item type: class 4 admits type 5, and class 6 admits
    // types 0, 1, 2, 3 and 13. A class without a case admits no item, so a new one needs its case
    // here.
    switch (typeClass) {
    case 0:
        return true;
    case 1:
        return type == 0;
    case 2:
        return type == 1;
    case 3:
        return type == 3;
    case 4:
        return type == 5;
    case 5:
        return type == 8;
    case 6:
        return type == 0 || type == 1 || type == 2 || type == 3 || type == 13;
    case 7:
        return type == 10;
    case 8:
        return type == 9;
    default:
        return false;
    }
}

int32_t NameCheckFilterItems(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record) {
    const TCritEditType* c = critsOf(report);
    const Name* n = recordOf<Name>(kNamesListID, recNum, record);
    if (!c || !n)
        return 0;
    const ListReportCrits& l = c->listCrits;
    if (nameKindOfReport(report->reportDefType) != 0 && !ListMatch(kNamesListID, c->nameCrit)(recNum))
        return 0;
    if (!ListMatch(kTermsListID, c->termsCrit)(n->terms) || !ListMatch(kNamesListID, c->repCrit)(n->rep))
        return 0;
    // Customer and vendor types are both held in nameType, so each criterion is applied only to
    // its own kind of name; customer type 5 must not be held against a vendor's nameType. The job
    // type has a field of its own and needs no such guard.
    if ((c->custType != 0 && n->type == 0 && c->custType != n->nameType) ||
        (c->jobType != 0 && c->jobType != n->jobType) ||
        (c->vendType != 0 && n->type == 1 && c->vendType != n->nameType))
        return 0;
    if (!activePasses(l.activeStatus, kNamesListID, recNum))
        return 0;
    if (!ComparePasses(l.balSign, balOf(n->endingBal), l.balance) ||
        !ComparePasses(l.balTotalSign, totalOf(kNamesListID, recNum), l.balanceTotal))
        return 0;
    if (!nameTextsPass(l, *n))
        return 0;
    return nameDetailsPass(*c, *n, recNum) ? 1 : 0;
}

int32_t AccntCheckFilterItems(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record) {
    const TCritEditType* c = critsOf(report);
    const Accnt* a = recordOf<Accnt>(kAccntsListID, recNum, record);
    if (!c || !a)
        return 0;
    const ListReportCrits& l = c->listCrits;
    // The selection of accounts is kept in nameCrit, the field that holds the selection of names
    // in a name report.
    if (!ListMatch(kAccntsListID, c->nameCrit)(recNum) ||
        !activePasses(l.activeStatus, kAccntsListID, recNum))
        return 0;
    // The stored choice is the account type plus one, which leaves 0 for any type: accounts of
    // type 0 are asked for with 1.
    if (l.accntType != 0 && l.accntType != a->type + 1)
        return 0;
    if (!ComparePasses(l.balSign, balOf(a->endingBal), l.balance) ||
        !ComparePasses(l.balTotalSign, totalOf(kAccntsListID, recNum), l.balanceTotal))
        return 0;
    if (!textPasses(l.accntDesc, a->desc) || !textPasses(l.accntNum, a->number) ||
        !textPasses(l.accntBankNum, a->bankNum))
        return 0;
    // Here 1 and not 0 switches the criterion off, because 0 is a real choice: it finds the
    // accounts without a tax line.
    if (l.accntTaxLine != 1 && l.accntTaxLine != a->taxLineID)
        return 0;
    // The numbers mean the same as in ChoicePasses, but the category is looked up only when the
    // criterion is set, since the lookup goes through the 1099 manager's category list.
    if (l.accnt1099 != 0) {
        const bool has = !Get1099AccountCategoryString(recNum).isEmpty();
        if ((l.accnt1099 == 1 && has) || (l.accnt1099 == 2 && !has))
            return 0;
    }
    return 1;
}

int32_t ItemCheckFilterItems(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record) {
    const TCritEditType* c = critsOf(report);
    const Item* i = recordOf<Item>(kItemsListID, recNum, record);
    if (!c || !i)
        return 0;
    const ListReportCrits& l = c->listCrits;
    if (!ItemTypeInClass(c->itemCrit.types, i->type) || !ListMatch(kItemsListID, c->itemCrit)(recNum))
        return 0;
    if (!activePasses(l.activeStatus, kItemsListID, recNum))
        return 0;
    // Only the first line of a description is searched, the part the report's column shows; a word
    // further down does not match.
    if (!textPasses(l.itemDesc, i->desc.section(QLatin1Char('\n'), 0, 0)) ||
        (l.itemType != 0 && l.itemType != i->type + 1))
        return 0;
    if (!ComparePasses(l.itemOnHandSign, i->qtyOnHand, l.itemOnHand) ||
        !ComparePasses(l.itemPriceSign, balOf(i->salesPrice), l.itemPrice))
        return 0;
    if (!textPasses(l.itemPurDesc, i->purchaseDesc.section(QLatin1Char('\n'), 0, 0)))
        return 0;
    if (!ListMatch(kAccntsListID, c->accntCrit)(i->postAccnt) ||
        !ListMatch(kAccntsListID, critOf(l.itemAssetAccnt))(i->invAccnt) ||
        !ListMatch(kAccntsListID, critOf(l.itemCogsAccnt))(i->cogsAccnt))
        return 0;
    if (!ComparePasses(l.itemCostSign, balOf(i->unitCost), l.itemCost) ||
        !ChoicePasses(l.taxable, i->taxable))
        return 0;
    if (!ListMatch(kPayMethodsListID, c->payMethCrit)(i->paymentMethod))
        return 0;
    if (!ComparePasses(l.itemQtyOnOrderSign, i->qtyOnOrder, l.itemQtyOnOrder) ||
        !ComparePasses(l.itemReorderPointSign, i->reorderPoint, l.itemReorderPoint))
        return 0;
    // The stored layout names the preferred-vendor criterion after the tax agency's.
    if (!ListMatch(kNamesListID, critOf(l.itemTaxAgency))(i->taxAgency) ||
        !ListMatch(kNamesListID, critOf(l.itemTaxAgency_2))(i->prefVendor))
        return 0;
    return ChoicePasses(l.itemIsPassedThru, i->isPassedThru) ? 1 : 0;
}

int32_t TermsCheckFilterItems(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record) {
    const TCritEditType* c = critsOf(report);
    const Term* t = recordOf<Term>(kTermsListID, recNum, record);
    if (!c || !t)
        return 0;
    const ListReportCrits& l = c->listCrits;
    if (!ListMatch(kTermsListID, c->termsCrit)(recNum) || !activePasses(l.activeStatus, kTermsListID, recNum))
        return 0;
    // Terms with a termsType other than 0 are date-driven; choice 1 asks for standard terms and
    // choice 2 for date-driven ones.
    const bool dateDriven = t->termsType != 0;
    if ((l.termType == 1 && dateDriven) || (l.termType == 2 && !dateDriven))
        return 0;
    // The record keeps a number of days and a day of the month in the same two fields, dueDays and
    // discDays, so each is compared with two criteria.
    return ComparePasses(l.termDiscPercSign, t->discPerc, l.termDiscPerc) &&
                   ComparePasses(l.termDueDaysSign, t->dueDays, l.termDueDays) &&
                   ComparePasses(l.termDiscDaysSign, t->discDays, l.termDiscDays) &&
                   ComparePasses(l.termDayOfMonDueSign, t->dueDays, l.termDayOfMonDue) &&
                   ComparePasses(l.termDiscDayOfMonSign, t->discDays, l.termDiscDayOfMon) &&
                   ComparePasses(l.termMinDaysSign, t->minDays, l.termMinDays)
               ? 1
               : 0;
}

int32_t ToDoCheckFilterItems(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record) {
    const TCritEditType* c = critsOf(report);
    const ToDo* t = recordOf<ToDo>(kToDoListID, recNum, record);
    if (!c || !t)
        return 0;
    const ListReportCrits& l = c->listCrits;
    if (!activePasses(l.activeStatus, kToDoListID, recNum))
        return 0;
    // To-do texts and memorized names must start with the criterion, case included: "Call" finds
    // "Call bank" but neither "call bank" nor "Recall".
    if (l.toDoText[0] != '\0' && !StringStartsWithExactly(CritText(l.toDoText), t->toDoText))
        return 0;
    if (!ChoicePasses(l.toDoDone, t->isDone))
        return 0;
    return datePasses(l.toDoDate, t->remindDate.isNull() ? DateType() : DateType(t->remindDate)) ? 1 : 0;
}

int32_t MTransCheckFilterItems(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record) {
    const TCritEditType* c = critsOf(report);
    const MTrans* m = recordOf<MTrans>(kMemTransListID, recNum, record);
    if (!c || !m)
        return 0;
    const ListReportCrits& l = c->listCrits;
    if (l.mtransTrans[0] != '\0' && !StringStartsWithExactly(CritText(l.mtransTrans), m->name))
        return 0;
    if (l.mtransTransType != 0 && l.mtransTransType != m->tView)
        return 0;
    if (!ListMatch(kAccntsListID, c->srcAccntCrit)(m->sourceAccnt))
        return 0;
    if (!ComparePasses(c->amountRule, balOf(m->amount), c->amount))
        return 0;
    // Shifted by one like the account type, so that 0 can mean any frequency.
    if (l.mtransFreq != 0 && l.mtransFreq != m->freq + 1)
        return 0;
    const bool automatic = m->enterType == 2;
    if ((l.mtransAuto == 2 && !automatic) || (l.mtransAuto == 1 && automatic))
        return 0;
    if (!datePasses(l.mtransDate, m->nextDate.isNull() ? DateType() : DateType(m->nextDate)))
        return 0;
    if (!ComparePasses(l.mtransDaysRemainSign, m->numLeft, l.mtransDaysRemain) ||
        !ComparePasses(l.mtransDaysAdvanceSign, m->daysInAdvance, l.mtransDaysAdvance))
        return 0;
    // With a group criterion set, an entry outside a group, or one whose parent cannot be read, is
    // left out.
    if (l.mtransGroupName[0] == '\0')
        return 1;
    EdListType* list = EdListTypeToList(kMemTransListID);
    const auto* group =
        m->parent > 0 && list ? dynamic_cast<const MTrans*>(list->GetElement(m->parent)) : nullptr;
    return group && StringStartsWithExactly(CritText(l.mtransGroupName), group->name) ? 1 : 0;
}

QString GetTaxLineScheduleString(const Accnt& account) {
    // An account without a tax line gets the fixed text before the hook or the tax form is asked.
    // Texts from either source are cut to 116 characters, and an id the form does not list gives
    // an empty text.
    if (account.taxLineID == 0)
        return GetIndNSString(kTaxLineTexts, kNoTaxLine);
    if (const auto& text = ListReportHooks().taxLineText)
        return text(account.taxLineID).left(116);
    for (const auto& [id, text] : AccntTaxFormLines())
        if (id == account.taxLineID)
            return text.left(116);
    return QString();
}

QString Get1099AccountCategoryString(int16_t account) {
    if (const auto& category = ListReportHooks().category1099)
        return category(account);
    T1099Manager* manager = Ensure1099Manager();
    // When the manager or its category list cannot be had, the name is empty, which the 1099
    // criterion counts as no category.
    if (!manager || !manager->m_ReadCategoryList(false))
        return QString();
    int index = 0;
    const T1099Category* category = manager->m_GetCategoryByAccnt(&index, account);
    return category ? category->name : QString();
}
