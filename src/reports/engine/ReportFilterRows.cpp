/*
 * Builds the filter rows a report offers, each a kind with a title and one or two handles into a
 * criteria record, and applies an edited record to its report. BuildFilterContent chooses the rows
 * by filter group, and list reports choose theirs by report number. The row tables hold functions
 * rather than pointers, so one table serves any record; pointers arise when add() runs such a
 * function. The record therefore has to outlive the rows and stay at its address.
 * ArrangeFilterRows then orders the rows for display, and ApplyFiltersToReport checks the edited
 * record and copies it into the report.
 */
#include "reports/engine/ReportFilterRows.h"

#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "records/CustomDict.h"
#include "reports/engine/ReportUtil.h"
#include "transactions/txlist/TCrit.h"
#include "users/TFUserMO.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <algorithm>
#include <functional>

namespace reports {

namespace {

constexpr int32_t kTransactionTypeFilter = 3;
// Custom-field slot i gets kind -999 + i, so slots 0 to 19 give -999 to -980, the range
// FilterEditorOf maps to the text editor. A change of base or slot count has to be made there too.
constexpr int32_t kCustomFieldBase = -999;

using Fields = std::pair<FilterField, FilterField>;
using FieldMaker = std::function<Fields(TCritEditType&)>;

// A row not yet tied to a record: running the maker on a record gives the two handles. Rows with a
// single handle leave the second as std::monostate.
struct RowDef {
    int32_t type;
    FieldMaker fields;
};

void add(FilterRows& rows, TCritEditType& c, const RowDef& def) {
    // The empty name makes the ReportFilterInfoElement constructor look up the title by kind.
    Fields f = def.fields(c);
    rows.push_back(std::make_unique<ReportFilterInfoElement>(QString(), def.type, f.first, f.second));
}

// Handles into the record, by the form of the criterion.
FieldMaker list(EdListCritType TCritEditType::*member) {
    // A pointer to member names the field without needing a record; it becomes an address only
    // when the lambda receives one.
    return [member](TCritEditType& c) { return Fields{ListCritRef::Of(c.*member), {}}; };
}
FieldMaker shortList(int16_t TCritEditType::*member) {
    // These fields are bare 16-bit numbers, so there is no selection to point to and several
    // entries cannot be stored.
    return [member](TCritEditType& c) { return Fields{ListCritRef{&(c.*member), nullptr}, {}}; };
}
FieldMaker dates(DateCritType TCritEditType::*member) {
    return [member](TCritEditType& c) { return Fields{DateCritRef(c.*member), {}}; };
}
FieldMaker text(QString TCritEditType::*member) {
    return [member](TCritEditType& c) { return Fields{TextRef{&(c.*member)}, {}}; };
}
FieldMaker fromTo(QString TCritEditType::*from, QString TCritEditType::*to) {
    return [from, to](TCritEditType& c) { return Fields{TextRef{&(c.*from)}, TextRef{&(c.*to)}}; };
}
FieldMaker choice8(uint8_t TCritEditType::*member) {
    return [member](TCritEditType& c) { return Fields{ChoiceRef{&(c.*member)}, {}}; };
}
// The position inside ChoiceRef's braces decides the width: first 8 bits, second 16 bits, third
// the 32-bit set. Filling the wrong place with a pointer of another width does not compile.
FieldMaker choice16(int16_t TCritEditType::*member) {
    return [member](TCritEditType& c) { return Fields{ChoiceRef{nullptr, &(c.*member)}, {}}; };
}

// The list-report fields, each by a function over the list-report part of the record.
template <class F>
FieldMaker lr(F f) {
    // These makers see only listCrits. A list-report row that edits a field of the transaction
    // criteria uses list(), shortList() and the like instead, so both sorts stand side by side in
    // the tables below.
    return [f](TCritEditType& c) { return f(c.listCrits); };
}
// OfBuffer takes the size from the array's type, so writing follows a changed field length by
// itself. TextLimitOf keeps its own numbers, which have to be changed by hand.
#define TF_LR_TEXT(field) lr([](ListReportCrits& l) { return Fields{TextRef::OfBuffer(l.field), {}}; })
#define TF_LR_CHOICE8(field) lr([](ListReportCrits& l) { return Fields{ChoiceRef{&l.field}, {}}; })
#define TF_LR_CHOICE16(field) lr([](ListReportCrits& l) { return Fields{ChoiceRef{nullptr, &l.field}, {}}; })
// The arguments are value, then sign, but the handles come out sign first, the order all
// comparison rows use.
#define TF_LR_AMOUNT(value, sign)                                                                            \
    lr([](ListReportCrits& l) { return Fields{SignRef{&l.sign}, NumberRef{&l.value, nullptr}}; })
// For the kinds CompareSetupOf lists as Integer; the Amount kinds use TF_LR_AMOUNT. The macro and
// that table have to agree, because exactly one pointer of NumberRef is set.
#define TF_LR_NUMBER(value, sign)                                                                            \
    lr([](ListReportCrits& l) { return Fields{SignRef{&l.sign}, NumberRef{nullptr, &l.value}}; })
#define TF_LR_DATES(field)                                                                                   \
    lr([](ListReportCrits& l) { return Fields{DateCritRef::OfListReport(l.field), {}}; })
#define TF_LR_LIST(field)                                                                                    \
    lr([](ListReportCrits& l) { return Fields{ListCritRef::OfListReport(l.field), {}}; })

// Built on the first call and kept until the program ends, so references to the table stay valid.
// The order here is not the display order, which ArrangeFilterRows derives from state and title.
const std::vector<RowDef>& standardRows() {
    static const std::vector<RowDef> rows = {
        {8, list(&TCritEditType::accntCrit)},
        {24,
         [](TCritEditType& c) {
             // CompareSetupOf gives kind 24 an integer number, so the integer pointer is set here
             // and the amount stays null.
             return Fields{SignRef{&c.dueMode}, NumberRef{nullptr, &c.agingDays}};
         }},
        {5,
         [](TCritEditType& c) {
             return Fields{SignRef{&c.amountRule}, NumberRef{&c.amount, nullptr}};
         }},
        {33, choice16(&TCritEditType::billingChoice)},
        {12, list(&TCritEditType::classCrit)},
        {20, choice8(&TCritEditType::clearedFilter)},
        {26, shortList(&TCritEditType::custType)},
        {1, dates(&TCritEditType::dateRange)},
        {37, choice8(&TCritEditType::srcFilter)},
        {10, dates(&TCritEditType::dueRange)},
        {9, dates(&TCritEditType::modRange)},
        {51, choice8(&TCritEditType::activeFilter)},
        {19, text(&TCritEditType::fob)},
        {15, list(&TCritEditType::itemCrit)},
        {28, shortList(&TCritEditType::jobType)},
        {7, text(&TCritEditType::memo)},
        {2, list(&TCritEditType::nameCrit)},
        {6, fromTo(&TCritEditType::docFrom, &TCritEditType::docTo)},
        {23, choice8(&TCritEditType::paidFilter)},
        {18, list(&TCritEditType::payMethCrit)},
        {13, list(&TCritEditType::payItemCrit)},
        {36, choice8(&TCritEditType::postingFilter)},
        {22, choice8(&TCritEditType::receivedFilter)},
        {25, list(&TCritEditType::repCrit)},
        {11, dates(&TCritEditType::shipRange)},
        {16, list(&TCritEditType::viaCrit)},
        {4, list(&TCritEditType::srcAccntCrit)},
        {17, list(&TCritEditType::termsCrit)},
        {21, choice8(&TCritEditType::toPrintFilter)},
        {3,
         [](TCritEditType& c) {
             // The only row with two choice handles: a single code and a set with one bit per
             // choice. The cast presents the mask as the unsigned set that PopUpSetToValues reads,
             // and holds only while viewMask is 32 bits wide.
             return Fields{ChoiceRef{nullptr, &c.viewChoice},
                           ChoiceRef{nullptr, nullptr, reinterpret_cast<uint32_t*>(&c.viewMask)}};
         }},
        {56, fromTo(&TCritEditType::refDocFrom, &TCritEditType::refDocTo)},
        {27, shortList(&TCritEditType::vendType)},
    };
    return rows;
}

// Here kind is not a filter kind but the group the field belongs to: 0 from addStandard, 1 to 3
// from addNameRows. The bound is inclusive, so last = 19 covers 20 slots.
void addCustomRows(FilterRows& rows, TCritEditType& c, int kind, int last) {
    for (int i = 0; i <= last; ++i) {
        // A slot not in use for this group gets no row, yet the later ones keep their numbers,
        // since filter kind and storage both come from i. With slot 1 unused, slot 2 is still kind
        // -997 and custFields[2].
        if (CustomDictIndexInUse(i, kind) < 0)
            continue;
        rows.push_back(std::make_unique<ReportFilterInfoElement>(
            CustomDictGetLabelDirectIndex(i), kCustomFieldBase + i, TextRef{&c.custFields[size_t(i)]}));
    }
}

void addStandard(const ReportDefType* report, TCritEditType& c, FilterRows& rows) {
    for (const RowDef& def : standardRows()) {
        // Row 33 is offered only for report 237, and is left out when there is no report. addTime
        // and addMileage offer it without this test.
        if (def.type == 33 && !(report && report->reportDefType == 237))
            continue;
        add(rows, c, def);
    }
    addCustomRows(rows, c, 0, 19);
}

// A kind can stand for another field than in standardRows: 2 edits tactNameCrit here, not
// nameCrit. The date row is kind 30, although it edits the same dateRange as kind 1. No
// custom-field rows are added.
void addTime(TCritEditType& c, FilterRows& rows) {
    const std::vector<RowDef> defs = {
        {30, dates(&TCritEditType::dateRange)},
        {33, choice16(&TCritEditType::billingChoice)},
        {12, list(&TCritEditType::classCrit)},
        {32,
         [](TCritEditType& e) {
             // Kind 32 has the sign codes 0, 2, 1, 3 for "Any", "=", "<", ">", so tactFlag must
             // not be read with the codes of amountRule, where "Any" is 3.
             return Fields{SignRef{&e.tactFlag}, NumberRef{&e.tactAmount, nullptr}};
         }},
        {29, list(&TCritEditType::tactName2Crit)},
        {15, list(&TCritEditType::itemCrit)},
        {2, list(&TCritEditType::tactNameCrit)},
        {13, list(&TCritEditType::payItemCrit)},
    };
    for (const RowDef& s : defs)
        add(rows, c, s);
}

void addMileage(TCritEditType& c, FilterRows& rows) {
    const std::vector<RowDef> defs = {
        {52, list(&TCritEditType::nameCrit)},
        {53, dates(&TCritEditType::dateRange)},
        {54,
         [](TCritEditType& e) {
             // Kinds 54 and 55 each have a sign and amount pair of their own, so the two
             // comparisons can be set independently. Both use the sign codes of kind 32.
             return Fields{SignRef{&e.listRule1}, NumberRef{&e.listAmount1, nullptr}};
         }},
        {29, list(&TCritEditType::tactName2Crit)},
        {15, list(&TCritEditType::itemCrit)},
        {12, list(&TCritEditType::classCrit)},
        {33, choice16(&TCritEditType::billingChoice)},
        {55,
         [](TCritEditType& e) {
             return Fields{SignRef{&e.listRule2}, NumberRef{&e.listAmount2, nullptr}};
         }},
    };
    for (const RowDef& s : defs)
        add(rows, c, s);
}

// One row of the name list reports: its place among each kind's rows (0: the kind has none).
struct NameRowDef {
    int32_t type;
    // Example: {10, 10, 10, 18} puts a row tenth for the first three kinds and 18th for other
    // names, and {0, 17, 15, 8} leaves it out for customers. Places have to be unique within a
    // column, because std::sort in addNameRows does not keep equal elements in order.
    std::array<int8_t, 4> place; // customers, vendors, employees, other names
    FieldMaker fields;
};

const std::vector<NameRowDef>& nameRows() {
    // Several kinds can edit one field, each for different name kinds: nameCrit belongs to 20156,
    // 20078, 20089 and 20092, nameAddress to 20062 for customers and 20084 for the rest, taxID to
    // 20087 for vendors and 20091 for employees. No column offers two kinds for the same field, so
    // two rows of one report never write over each other there.
    static const std::vector<NameRowDef> rows = {
        {20001, {1, 1, 1, 1}, TF_LR_CHOICE8(activeStatus)},
        {20156, {2, 0, 0, 0}, list(&TCritEditType::nameCrit)},
        {20078, {0, 2, 0, 0}, list(&TCritEditType::nameCrit)},
        {20089, {0, 0, 2, 0}, list(&TCritEditType::nameCrit)},
        {20092, {0, 0, 0, 2}, list(&TCritEditType::nameCrit)},
        {20006, {3, 3, 3, 0}, TF_LR_AMOUNT(balance, balSign)},
        {20007, {4, 4, 4, 0}, TF_LR_AMOUNT(balanceTotal, balTotalSign)},
        {20047, {5, 5, 5, 3}, TF_LR_TEXT(nameCompanyName)},
        {20048, {6, 6, 6, 4}, TF_LR_TEXT(nameSalutation)},
        {20049, {7, 7, 7, 5}, TF_LR_TEXT(nameFirstName)},
        {20050, {8, 8, 8, 6}, TF_LR_TEXT(nameMidInit)},
        {20051, {9, 9, 9, 7}, TF_LR_TEXT(nameLastName)},
        {20052, {10, 10, 10, 18}, TF_LR_TEXT(namePhoneNo)},
        {20053, {11, 11, 11, 19}, TF_LR_TEXT(nameAltPhoneNo)},
        {20054, {12, 12, 0, 20}, TF_LR_TEXT(nameFaxNo)},
        {20055, {13, 13, 0, 21}, TF_LR_TEXT(nameContactName)},
        {20056, {14, 14, 0, 22}, TF_LR_TEXT(nameAltContactName)},
        {20046, {15, 15, 13, 23}, TF_LR_CHOICE8(nameHasNotes)},
        {20077, {16, 16, 14, 24}, TF_LR_TEXT(nameNote)},
        {20062, {17, 0, 0, 0}, TF_LR_TEXT(nameAddress)},
        {20084, {0, 17, 15, 8}, TF_LR_TEXT(nameAddress)},
        {20142, {18, 18, 16, 9}, TF_LR_TEXT(nameAddressStreet1)},
        {20143, {19, 19, 17, 10}, TF_LR_TEXT(nameAddressStreet2)},
        {20171, {20, 20, 18, 11}, TF_LR_TEXT(nameAddressStreet3)},
        {20172, {21, 21, 19, 12}, TF_LR_TEXT(nameAddressStreet4)},
        {20124, {22, 22, 20, 13}, TF_LR_TEXT(nameAddressCity)},
        {20125, {23, 23, 21, 14}, TF_LR_TEXT(nameAddressState)},
        {20126, {24, 24, 22, 15}, TF_LR_TEXT(nameAddressZip)},
        {20127, {25, 25, 23, 16}, TF_LR_TEXT(nameAddressCountry)},
        {20132, {26, 26, 24, 17}, TF_LR_TEXT(nameEmail)},
        {20068, {27, 0, 0, 0}, TF_LR_TEXT(nameShipTo)},
        {20167, {28, 0, 0, 0}, TF_LR_TEXT(nameShipToStreet1)},
        {20168, {29, 0, 0, 0}, TF_LR_TEXT(nameShipToStreet2)},
        {20169, {30, 0, 0, 0}, TF_LR_TEXT(nameShipToStreet3)},
        {20170, {31, 0, 0, 0}, TF_LR_TEXT(nameShipToStreet4)},
        {20128, {32, 0, 0, 0}, TF_LR_TEXT(nameShipToCity)},
        {20129, {33, 0, 0, 0}, TF_LR_TEXT(nameShipToState)},
        {20130, {34, 0, 0, 0}, TF_LR_TEXT(nameShipToZip)},
        {20131, {35, 0, 0, 0}, TF_LR_TEXT(nameShipToCountry)},
        {20025, {36, 0, 0, 0}, TF_LR_CHOICE8(taxable)},
        {20070, {37, 0, 0, 0}, TF_LR_LIST(nameTaxItem)},
        {20071, {38, 0, 0, 0}, TF_LR_TEXT(nameResaleNum)},
        {20072, {39, 28, 0, 0}, TF_LR_TEXT(nameAccntNum)},
        {26, {40, 0, 0, 0}, shortList(&TCritEditType::custType)},
        {25, {41, 0, 0, 0}, list(&TCritEditType::repCrit)},
        {17, {42, 29, 0, 0}, list(&TCritEditType::termsCrit)},
        {20076, {43, 30, 0, 0}, TF_LR_AMOUNT(nameCreditLimit, nameCreditLimitSign)},
        {20158, {44, 0, 0, 0}, TF_LR_CHOICE16(nameJobStatus)},
        {20159, {45, 0, 0, 0}, TF_LR_AMOUNT(nameEstimateTotal, nameEstTotalSign)},
        {20160, {46, 0, 0, 0}, TF_LR_DATES(nameStartDate)},
        {20161, {47, 0, 0, 0}, TF_LR_DATES(nameProjectedEndDate)},
        {20162, {48, 0, 0, 0}, TF_LR_DATES(nameEndDate)},
        {28, {49, 0, 0, 0}, shortList(&TCritEditType::jobType)},
        {20164, {50, 0, 0, 0}, TF_LR_TEXT(nameJobDescription)},
        {20085, {0, 27, 0, 0}, TF_LR_TEXT(nameOnCheck)},
        {20087, {0, 31, 0, 0}, TF_LR_TEXT(taxID)},
        {27, {0, 32, 0, 0}, shortList(&TCritEditType::vendType)},
        {20088, {0, 33, 0, 0}, TF_LR_CHOICE8(nameIs1099Vendor)},
        {20091, {0, 0, 12, 0}, TF_LR_TEXT(taxID)},
        {20165, {0, 0, 25, 0}, TF_LR_DATES(nameHireDate)},
        {20166, {0, 0, 26, 0}, TF_LR_DATES(nameReleaseDate)},
    };
    return rows;
}

// kind has to be 1 to 4: it is the column of place counted from 1, and std::array's [] does not
// check its index.
void addNameRows(int kind, TCritEditType& c, FilterRows& rows) {
    // Pointers into the static table are sorted instead of copies, which would copy each row's
    // std::function as well.
    std::vector<const NameRowDef*> defs;
    for (const NameRowDef& s : nameRows())
        if (s.place[size_t(kind - 1)] != 0)
            defs.push_back(&s);
    std::sort(defs.begin(), defs.end(), [kind](const NameRowDef* a, const NameRowDef* b) {
        return a->place[size_t(kind - 1)] < b->place[size_t(kind - 1)];
    });
    for (const NameRowDef* s : defs)
        add(rows, c, {s->type, s->fields});
    // For customers, vendors and employees the same number also selects the custom fields. Other
    // names (4) get none.
    if (kind <= 3)
        addCustomRows(rows, c, kind, 19);
}

const std::vector<RowDef>& itemRows() {
    // Tables share kinds but not fields: 20008 edits itemDesc here and accntDesc in accountRows.
    // The field therefore cannot be told from the kind alone.
    static const std::vector<RowDef> rows = {
        {20001, TF_LR_CHOICE8(activeStatus)},
        {20036, list(&TCritEditType::itemCrit)},
        {20008, TF_LR_TEXT(itemDesc)},
        {20173, TF_LR_CHOICE16(itemType)},
        {20002, list(&TCritEditType::accntCrit)},
        {20019, TF_LR_AMOUNT(itemOnHand, itemOnHandSign)},
        {20020, TF_LR_AMOUNT(itemPrice, itemPriceSign)},
        {20021, TF_LR_TEXT(itemPurDesc)},
        {20022, TF_LR_LIST(itemAssetAccnt)},
        {20023, TF_LR_LIST(itemCogsAccnt)},
        {20024, TF_LR_AMOUNT(itemCost, itemCostSign)},
        {20025, TF_LR_CHOICE8(taxable)},
        {18, list(&TCritEditType::payMethCrit)},
        {20027, TF_LR_AMOUNT(itemQtyOnOrder, itemQtyOnOrderSign)},
        {20028, TF_LR_AMOUNT(itemReorderPoint, itemReorderPointSign)},
        {20029, TF_LR_LIST(itemTaxAgency)},
        // The stored layout names the preferred-vendor criterion after the tax agency's.
        {20030, TF_LR_LIST(itemTaxAgency_2)},
        {20032, TF_LR_CHOICE8(itemIsPassedThru)},
    };
    return rows;
}

const std::vector<RowDef>& accountRows() {
    // Kind 20004 also lends its title to 20173, 20174 and 20175, so changing its text in the
    // string list changes those rows too.
    static const std::vector<RowDef> rows = {
        {20001, TF_LR_CHOICE8(activeStatus)}, {20002, list(&TCritEditType::nameCrit)},
        {20004, TF_LR_CHOICE16(accntType)},   {20006, TF_LR_AMOUNT(balance, balSign)},
        {20008, TF_LR_TEXT(accntDesc)},       {20009, TF_LR_TEXT(accntNum)},
        {20010, TF_LR_TEXT(accntBankNum)},    {20011, TF_LR_CHOICE16(accntTaxLine)},
        {20118, TF_LR_CHOICE8(accnt1099)},
    };
    return rows;
}

const std::vector<RowDef>& toDoRows() {
    static const std::vector<RowDef> rows = {
        {20001, TF_LR_CHOICE8(activeStatus)},
        {20117, TF_LR_TEXT(toDoText)},
        {20103, TF_LR_CHOICE8(toDoDone)},
        {20104, TF_LR_DATES(toDoDate)},
    };
    return rows;
}

const std::vector<RowDef>& termsRows() {
    // Kinds 20097 to 20102 are all 16-bit numbers, which is why CompareSetupOf and FilterEditorOf
    // can treat them as one range. A further kind outside it has to be added to both functions.
    static const std::vector<RowDef> rows = {
        {20001, TF_LR_CHOICE8(activeStatus)},
        {17, list(&TCritEditType::termsCrit)},
        {20174, TF_LR_CHOICE16(termType)},
        {20097, TF_LR_NUMBER(termDiscPerc, termDiscPercSign)},
        {20098, TF_LR_NUMBER(termDueDays, termDueDaysSign)},
        {20099, TF_LR_NUMBER(termDiscDays, termDiscDaysSign)},
        {20100, TF_LR_NUMBER(termDayOfMonDue, termDayOfMonDueSign)},
        {20101, TF_LR_NUMBER(termDiscDayOfMon, termDiscDayOfMonSign)},
        {20102, TF_LR_NUMBER(termMinDays, termMinDaysSign)},
    };
    return rows;
}

const std::vector<RowDef>& mtransRows() {
    // Kinds 4 and 5 edit the same transaction criteria as in standardRows; the other rows of this
    // table lie in listCrits.
    static const std::vector<RowDef> rows = {
        {20037, TF_LR_TEXT(mtransTrans)},
        {20175, TF_LR_CHOICE16(mtransTransType)},
        {4, list(&TCritEditType::srcAccntCrit)},
        {5,
         [](TCritEditType& c) {
             return Fields{SignRef{&c.amountRule}, NumberRef{&c.amount, nullptr}};
         }},
        {20040, TF_LR_CHOICE16(mtransFreq)},
        {20041, TF_LR_CHOICE8(mtransAuto)},
        {20042, TF_LR_DATES(mtransDate)},
        {20043, TF_LR_NUMBER(mtransDaysRemain, mtransDaysRemainSign)},
        {20044, TF_LR_NUMBER(mtransDaysAdvance, mtransDaysAdvanceSign)},
        {20045, TF_LR_TEXT(mtransGroupName)},
    };
    return rows;
}

#undef TF_LR_TEXT
#undef TF_LR_CHOICE8
#undef TF_LR_CHOICE16
#undef TF_LR_AMOUNT
#undef TF_LR_NUMBER
#undef TF_LR_DATES
#undef TF_LR_LIST

} // namespace

// A given name is kept, as for custom fields, and an empty one is looked up. Kind 20174, for
// example, takes the title of 20004 while m_type stays 20174, so its editor is still chosen by the
// real kind. A custom field with an empty label stays without a title, since FilterNameOf returns
// nothing for negative kinds.
ReportFilterInfoElement::ReportFilterInfoElement(const QString& name, int32_t type, FilterField data1,
                                                 FilterField data2)
    : m_name(name), m_type(type), m_data1(std::move(data1)), m_data2(std::move(data2)) {
    // The three type rows of the list reports share the title of the type columns.
    if (m_name.isEmpty())
        m_name = FilterNameOf(type >= 20173 && type <= 20175 ? 20004 : type);
}

bool ReportFilterInfoElement::isEnabled() const {
    return FilterKindEnabled(m_type);
}

// While the kind is disabled, switching off is refused just like switching on, and the state stays
// as it was. The result tells whether the request was carried out.
bool ReportFilterInfoElement::setIsActive(bool on) {
    if (!isEnabled())
        return false;
    m_active = on;
    return true;
}

bool FilterKindEnabled(int32_t type) {
    if (type != kTransactionTypeFilter)
        return true;
    // The user is asked for on each call, so the answer follows a change of user. Without a
    // current user the filter is enabled; otherwise the role check decides.
    const auto user = UsersMgr::sharedInstance().currentUser();
    return !user || user->userHasRole({kAdminRoleType, kSensitiveAccountingRoleType});
}

FilterRows BuildFilterContent(const ReportDefType* report, TCritEditType& crit, int32_t group) {
    FilterRows rows;
    // Only a starting size: customer reports can reach 70 rows, 50 from the table and 20 custom
    // fields. Growth moves the unique_ptrs but not the rows, so pointers to rows stay valid.
    rows.reserve(50);
    switch (group) {
    case kFiltersStandard:
    // This group gets the standard rows, not those of addTime.
    case kFiltersTimeStandard:
        addStandard(report, crit, rows);
        break;
    case kFiltersTime:
        addTime(crit, rows);
        break;
    case kFiltersListReport:
        AddListReportRows(report, crit, rows);
        break;
    case kFiltersMileage:
        addMileage(crit, rows);
        break;
    // An unknown group gives an empty list, not an error.
    default:
        break;
    }
    return rows;
}

void AddListReportRows(const ReportDefType* report, TCritEditType& crit, FilterRows& rows) {
    // A missing report becomes id 0, which matches no case, so no rows are added.
    const int16_t id = report ? report->reportDefType : int16_t(0);
    const std::vector<RowDef>* defs = nullptr;
    switch (id) {
    case 213:
    case 214:
        // The number passed is the column of NameRowDef::place: 1 customers, 2 vendors, 3
        // employees, 4 other names.
        return addNameRows(1, crit, rows);
    case 215:
    case 216:
        return addNameRows(2, crit, rows);
    case 218:
        return addNameRows(3, crit, rows);
    case 219:
    case 220:
        return addNameRows(4, crit, rows);
    case 221:
    case 222:
        defs = &itemRows();
        break;
    case 225:
        defs = &accountRows();
        break;
    case 226:
        defs = &toDoRows();
        break;
    case 227:
        defs = &termsRows();
        break;
    case 228:
        defs = &mtransRows();
        break;
    default:
        return;
    }
    for (const RowDef& s : *defs)
        add(rows, crit, s);
}

// The result only borrows the rows, so it is valid no longer than they are. The list passed in
// keeps its own order, and the function has to be called again after a row is switched on or off,
// since the order and the marks depend on that state.
std::vector<ReportFilterInfoElement*> ArrangeFilterRows(const FilterRows& rows) {
    std::vector<ReportFilterInfoElement*> out;
    out.reserve(rows.size());
    for (const auto& r : rows)
        out.push_back(r.get());
    // Active rows come first, and each part is sorted by title regardless of case. The stable sort
    // keeps rows with equal titles in the order they were built.
    std::stable_sort(out.begin(), out.end(),
                     [](const ReportFilterInfoElement* a, const ReportFilterInfoElement* b) {
                         if (a->isActive() != b->isActive())
                             return a->isActive();
                         return a->filterName().compare(b->filterName(), Qt::CaseInsensitive) < 0;
                     });
    // Marks the row where the inactive part begins, but only if an active row stands before it.
    // With B active and A and C inactive, the order is B, A, C and A is marked; with no active
    // row, none is marked.
    bool sawActive = false, marked = false;
    for (ReportFilterInfoElement* r : out) {
        // The mark is stored in the row and outlasts a call, so an earlier one has to be cleared
        // first.
        r->isFirstInactive = false;
        if (r->isActive()) {
            sawActive = true;
        } else if (sawActive && !marked) {
            r->isFirstInactive = true;
            marked = true;
        }
    }
    return out;
}

bool ApplyFiltersToReport(ReportDefType* report, const TCritEditType& edit, TFWindowRef window) {
    if (!report || !report->critEdit)
        return false;
    // Comes before the first write, so a refused check returns with nothing applied.
    if (!RptCheckAxisAndFilter(report->rowAxis, report->colAxis, &edit, true, window))
        return false;
    // The report holds a date range beside its criteria record. filterByDueDate decides which of
    // the two edited ranges goes into it.
    report->dateCrit = report->filterByDueDate ? edit.dueRange : edit.dateRange;
    report->modDateCrit = edit.modRange;
    // This refers to the report's own record, so the comparisons below have to run before
    // TCritEditCopy overwrites it. For the same reason edit must be a separate record, or no
    // change would ever be found.
    const TCritEditType& old = *report->critEdit;
    // A changed name criterion drops only1099Vendors; an unchanged one leaves the flag as it is.
    // It is never switched on here.
    if (!EdListCritEqual(EdListTypeToList(kNamesListID), edit.nameCrit, old.nameCrit))
        report->only1099Vendors = false;
    // A change in any one of the three is enough to drop the flag.
    if (!EdListCritEqual(EdListTypeToList(kAccntsListID), edit.accntCrit, old.accntCrit) ||
        !EdListCritEqual(EdListTypeToList(kAccntsListID), edit.srcAccntCrit, old.srcAccntCrit) ||
        edit.viewChoice != old.viewChoice)
        report->only1099Accounts = false;
    TCritEditCopy(*report->critEdit, edit);
    // Requested last, when the dates, flags and criteria are all in place.
    PostRegenReport(report, true, false);
    return true;
}

} // namespace reports
