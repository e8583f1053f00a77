/*
 * Turns a company list into report lines: which entries appear, in what order and what their cells
 * hold. The engine drives it through ListReportRTEdListCallBackProc, where message 1 prepares the
 * columns, message 3 builds the data list and message 2 asks for one line. The data list is a
 * sub-list whose filter procedures test the entries and write their sort texts; a line request
 * turns a position into a record number and fills cells from that record. Later changes arrive in
 * ListReportElfProc, which posts a regeneration. All reports share the map of live reports and the
 * cache of collation keys.
 */
#include "reports/kinds/ListReportLines.h"

#include "core/base/CString.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "entries/EdListEditForm.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/ElfList.h"
#include "lists/kinds/EdListToDo.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/CustomDict.h"
#include "records/ListRecords.h"
#include "records/SpecialAccounts.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportFilterFields.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportStrings.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/ListReportDefs.h"
#include "reports/kinds/ListReportFilters.h"
#include "reports/kinds/TransReports.h"
#include "reports/output/ReportView.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QCollator>
#include <QLocale>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int16_t kItemTypes = 1200;
constexpr int16_t kAccountTypes = 1250;
constexpr int16_t kViewNames = 4300;
constexpr int16_t kFrequencies = 5400;
constexpr int16_t kMTransTexts = 5450;
constexpr int16_t kTexts = 14360;
constexpr uint16_t kYes = 2, kNo = 3, kDateDriven = 4, kStandard = 5;

// Sub-list elements: the record number, the sort text, and for names the full name that keeps an entry's
// jobs after it among entries of the same ancestor.
constexpr int16_t kSortBytes = 42;
constexpr int16_t kFullBytes = 128;
// A name element is 2 + 42 + 128 = 172 bytes: record number, ancestor's name, full name. The fills
// and the compare procedures find the texts by these offsets, so sizes and offsets must change
// together.
constexpr int16_t kNameItemSize = 2 + kSortBytes + kFullBytes;
constexpr int16_t kShortSortBytes = 32;
constexpr int16_t kToDoSortBytes = 100;

// The reports whose data lists are alive, by the key their sub-lists carry as filter data.
std::map<int32_t, ListReportDefType*>& liveReports() {
    static std::map<int32_t, ListReportDefType*> reports;
    return reports;
}
// Counts up with each data list and is not wound back when one goes, so an old key does not lead
// to a newer report.
int32_t nextKey = 0;

// The sub-list carries a number, not a pointer, so a call that comes after the data list has gone
// finds null instead of a dead report.
ListReportDefType* reportOfKey(int32_t key) {
    const auto it = liveReports().find(key);
    return it == liveReports().end() ? nullptr : it->second;
}

QString yesNo(bool yes) {
    return GetIndNSString(kTexts, yes ? kYes : kNo);
}

BalType balOf(const TFBalTypeRef& ref) {
    return ref ? ref->bal() : BalType(DollarType());
}

void putText(uint8_t* at, int32_t size, const QString& text) {
    reports::CopyTextToBuffer(text, reinterpret_cast<char*>(at), size);
}

// The name of the entry's top-level ancestor.
QString topAncestorName(EdListType* list, const Name& n, int16_t recNum) {
    // A top-level entry is its own ancestor.
    if (n.subLevel == 0 || n.parent <= 0)
        return n.name;
    if (n.subLevel >= 5)
        ErrorHandler("lrptmgr", 1813, 315, recNum, 1);
    const EdListItemHdrType* at = &n;
    // The walk is limited to 8 steps, so parent links that form a ring cannot hold it; the entry's
    // own name is used then.
    for (int depth = 0; depth < 8; ++depth) {
        const auto* name = dynamic_cast<const Name*>(at);
        if (!name || name->parent <= 0 || name->subLevel == 0)
            return name ? name->name : n.name;
        const auto* parent = dynamic_cast<const Name*>(list->GetElement(name->parent));
        // A parent must stand exactly one level above its child: an entry of level 2 needs a
        // parent of level 1. On a broken link the problem is reported and the last name reached
        // serves as the ancestor.
        if (!parent || parent->subLevel + 1 != name->subLevel) {
            ErrorHandler("lrptmgr", 1825, 315, recNum, 1);
            return name->name;
        }
        at = parent;
    }
    return n.name;
}

// The element's sort texts: the record number is set already, the texts follow it.
uint8_t* sortTextOf(uint8_t* item) {
    return item + 2;
}
int16_t recNumOf(const uint8_t* item) {
    int16_t recNum = 0;
    // Copied by bytes, so the element need not be aligned for a 16-bit read.
    std::memcpy(&recNum, item, sizeof recNum);
    return recNum;
}

// Declared ahead because filterStep uses it before the key cache is defined.
void followLocale();

using SortTextFill = void (*)(ListReportDefType* report, uint8_t* item, const EdListItemHdrType& record);

// The filter procedures' shared steps: the member check by the kind's filter check, the sort text by the
// kind's fill.
intptr_t filterStep(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b,
                    int32_t (*check)(ReportDefType*, int16_t, const EdListItemHdrType*), SortTextFill fill) {
    // Without a live report every message is answered with 0, which for the member test leaves the
    // entry out.
    ListReportDefType* report = elf ? reportOfKey(elf->lFilterData) : nullptr;
    if (!report)
        return 0;
    if (message == kElfFilterFill) {
        // The locale is checked once for each element filled and not in each comparison, of which
        // a sort makes many more. In this message a is the element to write and b the record; in
        // the member message a is the record number and b a slot for the record.
        followLocale();
        if (const auto* record = reinterpret_cast<const EdListItemHdrType*>(b))
            fill(report, reinterpret_cast<uint8_t*>(a), *record);
        return 0;
    }
    if (message != kElfFilterMember)
        return 0;
    auto** slot = reinterpret_cast<const EdListItemHdrType**>(b);
    const auto recNum = int16_t(a);
    // An empty slot is filled with the record read here, so the caller has it as well and need not
    // read it again.
    if (slot && !*slot)
        *slot = elf->pEdList->GetElement(recNum);
    const EdListItemHdrType* record = slot ? *slot : nullptr;
    if (!record || record->GetDeleted())
        return 0;
    return check(report, recNum, record);
}

template <class Record>
const Record* recordAs(const EdListItemHdrType& record) {
    return dynamic_cast<const Record*>(&record);
}

// The fills write nothing for a record of another type and leave the element as it came.
void accntSortText(ListReportDefType*, uint8_t* item, const EdListItemHdrType& record) {
    if (const auto* a = recordAs<Accnt>(record))
        putText(sortTextOf(item), kSortBytes, a->name);
}
void nameSortText(ListReportDefType* report, uint8_t* item, const EdListItemHdrType& record) {
    const auto* n = recordAs<Name>(record);
    if (!n)
        return;
    // The record number must already stand in the element, since both texts are made from it. A
    // job Kitchen under the customer Smith gets "Smith" as its first text and its full name as the
    // second.
    const int16_t recNum = recNumOf(item);
    EdListType* list = EdListTypeToList(report->listKind);
    putText(sortTextOf(item), kSortBytes, topAncestorName(list, *n, recNum));
    putText(sortTextOf(item) + kSortBytes, kFullBytes, EdListItemToNSString(list, recNum));
}
void itemSortText(ListReportDefType*, uint8_t* item, const EdListItemHdrType& record) {
    if (const auto* i = recordAs<Item>(record))
        putText(sortTextOf(item), kSortBytes, i->name);
}
void termSortText(ListReportDefType*, uint8_t* item, const EdListItemHdrType& record) {
    if (const auto* t = recordAs<Term>(record))
        putText(sortTextOf(item), kShortSortBytes, t->name);
}
void mtransSortText(ListReportDefType*, uint8_t* item, const EdListItemHdrType& record) {
    if (const auto* m = recordAs<MTrans>(record))
        putText(sortTextOf(item), kShortSortBytes, m->name);
}
void toDoSortText(ListReportDefType*, uint8_t* item, const EdListItemHdrType& record) {
    if (const auto* d = recordAs<ToDo>(record))
        putText(sortTextOf(item), kToDoSortBytes, ToDoText2Desc(d->toDoText));
}

// A name belongs when it is of the report's name kind and passes the name checks.
int32_t nameCheck(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record) {
    const auto* name = dynamic_cast<const Name*>(record);
    const ListReportDefType* list = AsListReport(report);
    // Types count from 0 and name kinds from 1, so type 0 belongs to kind 1, the customers. The
    // sub-list runs over all names, and without this test a vendor report would list customers
    // too.
    if (!name || !list || name->type + 1 != list->nameKind)
        return 0;
    return NameCheckFilterItems(report, recNum, record);
}

// The collation keys of the sort texts, in the order the lists compare texts (the locale's, ignoring
// case): a sort compares each text many times, and two keys compare far faster than two texts collate.
class SortKeys {
public:
    // Called before an entry's sort texts are compared: a new locale orders by its own keys.
    void follow() {
        const QLocale locale;
        if (!locale_ || *locale_ != locale) {
            // Keys made under one locale cannot be ordered against keys of another, so all are
            // dropped. The collator is new as well, so its case rule has to be set again.
            keys_.clear();
            collator_ = QCollator(locale);
            collator_.setCaseSensitivity(Qt::CaseInsensitive);
            locale_ = locale;
        }
    }
    int compare(const char* a, const char* b) {
        // The cache may be emptied only here, before the two lookups: ka and kb are references
        // into the map, which stay valid when an entry is inserted but not when the map is
        // cleared.
        if (!locale_ || keys_.size() > kMostKeys) {
            keys_.clear();
            follow();
        }
        const QCollatorSortKey& ka = keyOf(a);
        const QCollatorSortKey& kb = keyOf(b);
        const int c = ka.compare(kb);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }

private:
    // Lets the map be searched with a string_view, so an owned string is built only for a text not
    // seen before.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    // Texts of renamed or deleted entries stay in the cache until it is emptied, so its size has a
    // limit; past 200000 keys the next comparison starts over.
    static constexpr size_t kMostKeys = 200000;

    // The text must end in a NUL inside its element, because its length is measured up to that
    // byte.
    const QCollatorSortKey& keyOf(const char* text) {
        const std::string_view view(text);
        if (const auto it = keys_.find(view); it != keys_.end())
            return it->second;
        return keys_
            .try_emplace(std::string(view),
                         collator_.sortKey(QString::fromUtf8(view.data(), qsizetype(view.size()))))
            .first->second;
    }

    QCollator collator_;
    std::optional<QLocale> locale_;
    std::unordered_map<std::string, QCollatorSortKey, Hash, std::equal_to<>> keys_;
};

SortKeys& sortKeys() {
    static SortKeys keys;
    return keys;
}

void followLocale() {
    sortKeys().follow();
}

int compareSortTexts(const uint8_t* a, const uint8_t* b) {
    return sortKeys().compare(reinterpret_cast<const char*>(a + 2), reinterpret_cast<const char*>(b + 2));
}

constexpr int16_t kLongItemSize = 2 + kSortBytes;
constexpr int16_t kShortItemSize = 2 + kShortSortBytes;
constexpr int16_t kToDoItemSize = 2 + kToDoSortBytes;

void freeDataList(ReportDefType* report) {
    // Dropping the data list also takes its key out of the live reports.
    if (ListReportDefType* list = AsListReport(report))
        list->dataList.reset();
}

// ---- Cells ----

class LineCells {
public:
    LineCells(const ListReportDefType& report, TransLine& line) : m_report(report), m_line(line) {
        const size_t count = report.transDict ? report.transDict->entries.size() : 0;
        // One cell for each dictionary entry, entry 0 included, so that a column id is also the
        // index of its cell. The assignment also wipes what a reused line held before.
        m_line.cells.assign(std::max<size_t>(count, 2), TransCell{});
        m_line.font = -1;
    }
    // All setters pass through this test, so an id beyond the dictionary or a hidden column is
    // ignored. The caller has worked out the value by then, which is why the costly ones are
    // guarded with visible() at the call. A negative id becomes a huge size_t and fails the range
    // test.
    bool visible(int16_t id) const {
        const auto& dict = m_report.transDict->entries;
        return size_t(id) < dict.size() && dict[size_t(id)].visible && !dict[size_t(id)].unavailable;
    }
    // The kind tells which member of a cell is in use: 0 text, 1 date, 2 amount, 3 quantity, 5
    // whole number.
    void text(int16_t id, const QString& value) {
        if (TransCell* c = cell(id)) {
            c->kind = 0;
            c->text = value;
        }
    }
    void amount(int16_t id, const BalType& value) {
        if (TransCell* c = cell(id)) {
            c->kind = 2;
            c->bal = value;
        }
    }
    void quantity(int16_t id, const BalType& value) {
        if (TransCell* c = cell(id)) {
            c->kind = 3;
            c->bal = value;
        }
    }
    void date(int16_t id, const DateType& value) {
        if (TransCell* c = cell(id)) {
            c->kind = 1;
            c->date = value;
        }
    }
    void integer(int16_t id, int16_t value) {
        if (TransCell* c = cell(id)) {
            c->kind = 5;
            c->number = value;
        }
    }
    void yes(int16_t id, bool value) { text(id, yesNo(value)); }

private:
    TransCell* cell(int16_t id) { return visible(id) ? &m_line.cells[size_t(id)] : nullptr; }
    const ListReportDefType& m_report;
    TransLine& m_line;
};

// A record number of 0 or less means no entry and gives an empty text.
QString fullName(int16_t listId, int16_t recNum) {
    return recNum > 0 ? EdListItemToNSString(EdListTypeToList(listId), recNum) : QString();
}
QString ownName(int16_t listId, int16_t recNum) {
    return recNum > 0 ? EdListGetNSString(EdListTypeToList(listId), recNum) : QString();
}
QString joined(const std::array<QString, 5>& lines) {
    // All five texts go in with one arg call, so a percent sign and digit inside an address are
    // not taken for another place marker. Empty lines still leave their spaces.
    return QStringLiteral("%1 %2 %3 %4 %5").arg(lines[0], lines[1], lines[2], lines[3], lines[4]);
}
bool active(int16_t listId, int16_t recNum) {
    return EdListIsItemActive(nullptr, EdListTypeToList(listId), recNum);
}
BalType totalOf(int16_t listId, int16_t recNum) {
    BalType total = DollarType(0, 0, true);
    EdListGetEndingBal(total, EdListTypeToList(listId), recNum, false);
    return total;
}

// The columns every name kind shows, at the ids of its dictionary.
struct NameIds {
    // The fills give these ids by position in a braced list, so the order of the members must not
    // change without changing every such list; 0 marks a column the name kind does not have.
    int16_t active, full, company, salutation, first, mi, last, address, street1, street2, city, state, zip,
        country, contact, altContact, phone, altPhone, fax, email, hasNote, note, street3, street4;
};

void fillNameCommon(LineCells& c, const NameIds& ids, const Name& n, int16_t rec) {
    // Only the ids that some kind passes as 0 are tested: active, company, contact, altContact and
    // fax. A kind that lacks another of these columns needs a test for it as well.
    if (ids.active)
        c.yes(ids.active, active(kNamesListID, rec));
    c.text(ids.full, fullName(kNamesListID, rec));
    if (ids.company)
        c.text(ids.company, n.companyName);
    c.text(ids.salutation, n.salutation);
    c.text(ids.first, n.first);
    c.text(ids.mi, n.mi);
    c.text(ids.last, n.last);
    c.text(ids.address, joined(n.addr));
    c.text(ids.street1, n.street1[0]);
    c.text(ids.street2, n.street2[0]);
    c.text(ids.street3, n.street3[0]);
    c.text(ids.street4, n.street4[0]);
    c.text(ids.city, n.city[0]);
    c.text(ids.state, n.region[0]);
    c.text(ids.zip, n.postalCode[0]);
    c.text(ids.country, n.country[0]);
    if (ids.contact)
        c.text(ids.contact, n.contact1);
    if (ids.altContact)
        c.text(ids.altContact, n.contact2);
    c.text(ids.phone, n.tel1);
    c.text(ids.altPhone, n.tel2);
    if (ids.fax)
        c.text(ids.fax, n.faxNum);
    c.text(ids.email, n.email);
    c.yes(ids.hasNote, !n.note.isEmpty());
    c.text(ids.note, n.note);
}

void fillCustomFields(LineCells& c, const ListReportDefType& report, const Name& n) {
    const int16_t first = ListReportFirstCustomColumn(report.nameKind);
    if (first == 0)
        return;
    // Field k belongs to column first + k whether or not the fields before it are in use. The cell
    // of an unused field stays blank and the others do not move up.
    for (int16_t k = 0; k < 15; ++k)
        if (CustomDictIndexInUse(k, report.nameKind) >= 0)
            c.text(int16_t(first + k), n.customField[size_t(k)]);
}

void fillCustomer(LineCells& c, const ListReportDefType& report, const Name& n, int16_t rec) {
    fillNameCommon(
        c, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 29, 30, 68, 69}, n, rec);
    c.text(22, joined(n.shipTo));
    c.text(23, n.street1[1]);
    c.text(24, n.street2[1]);
    c.text(70, n.street3[1]);
    c.text(71, n.street4[1]);
    c.text(25, n.city[1]);
    c.text(26, n.region[1]);
    c.text(27, n.postalCode[1]);
    c.text(28, n.country[1]);
    c.amount(31, balOf(n.endingBal));
    // The total is asked of the list, so it is worked out only for a column that is shown.
    if (c.visible(32))
        c.amount(32, totalOf(kNamesListID, rec));
    c.yes(33, n.taxable);
    c.text(34, fullName(kItemsListID, n.taxItem));
    c.text(35, n.resaleNum);
    c.text(36, n.noteOrAccNum);
    c.text(37, fullName(kCustomerTypesListID, n.nameType));
    c.text(38, fullName(kNamesListID, n.rep));
    c.text(39, fullName(kTermsListID, n.terms));
    c.amount(40, balOf(n.creditLimit));
    const Prefs* prefs = PrefGetPref();
    // The status serves as an index into the preferences, so it is checked against their count
    // first; outside the range the cell is empty.
    c.text(41, prefs && n.jobStatus >= 0 && n.jobStatus < Prefs::kJobStatusCount
                   ? prefs->jobStatusString(n.jobStatus)
                   : QString());
    c.amount(42, balOf(n.estimateTotal));
    c.date(43, n.jobStart);
    c.date(44, n.jobProjectedEnd);
    c.date(45, n.jobEnd);
    c.text(46, fullName(kJobTypesListID, n.jobType));
    c.text(47, n.jobDescription);
    fillCustomFields(c, report, n);
}

void fillVendor(LineCells& c, const ListReportDefType& report, const Name& n, int16_t rec) {
    // Columns 5 and 6 of this dictionary stand between company and salutation, so the name columns
    // lie two further on than a customer's, and the e-mail is column 25, after the two note
    // columns.
    fillNameCommon(c,
                   {2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 25, 23, 24, 53, 54},
                   n, rec);
    c.text(5, n.noteOrAccNum);
    c.text(6, fullName(kVendorTypesListID, n.nameType));
    c.amount(26, balOf(n.endingBal));
    if (c.visible(27))
        c.amount(27, totalOf(kNamesListID, rec));
    c.text(28, n.nameOnCheck);
    c.text(29, fullName(kTermsListID, n.terms));
    c.amount(30, balOf(n.creditLimit));
    c.text(31, n.taxID);
    c.yes(32, n.is1099Vendor);
    fillCustomFields(c, report, n);
}

void fillEmployee(LineCells& c, const ListReportDefType& report, const Name& n, int16_t rec) {
    // The zeros stand for company, the two contacts and the fax, for which the employee dictionary
    // has no column.
    fillNameCommon(c, {2, 3, 0, 4, 5, 6, 7, 13, 14, 15, 16, 17, 18, 19, 0, 0, 9, 10, 0, 20, 11, 12, 43, 44},
                   n, rec);
    c.text(8, TaxIDShownToCurrentUser(n.taxID));
    // One payroll read serves both columns and is made only if either is shown. The dates go in as
    // text, so an unset one can be an empty cell.
    if (c.visible(21) || c.visible(22)) {
        DateType hire, release;
        if (ListReportEmployeeDates(rec, hire, release)) {
            c.text(21, hire.Get() ? DateToNSString(hire) : QString());
            c.text(22, release.Get() ? DateToNSString(release) : QString());
        }
    }
    fillCustomFields(c, report, n);
}

void fillOtherName(LineCells& c, const Name& n, int16_t rec) {
    fillNameCommon(c, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 19, 20, 16, 17, 18, 15, 21, 22, 23, 24},
                   n, rec);
}

QString firstLine(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0);
}

void fillItem(LineCells& c, const Item& i, int16_t rec) {
    c.yes(2, active(kItemsListID, rec));
    c.text(3, fullName(kItemsListID, rec));
    c.text(4, firstLine(i.desc));
    c.text(5, GetIndNSString(kItemTypes, uint16_t(i.type)));
    c.text(6, ownName(kAccntsListID, i.postAccnt));
    // The on-hand figure may be held as a quantity or as an amount; the cell takes the kind the
    // value has.
    if (i.qtyOnHand.IsQty())
        c.quantity(7, i.qtyOnHand);
    else
        c.amount(7, i.qtyOnHand);
    c.amount(8, balOf(i.salesPrice));
    c.text(9, firstLine(i.purchaseDesc));
    c.text(10, ownName(kAccntsListID, i.invAccnt));
    c.text(11, ownName(kAccntsListID, i.cogsAccnt));
    c.quantity(12, Bal2Qnty(balOf(i.unitCost)));
    c.yes(13, i.taxable);
    c.text(14, fullName(kPayMethodsListID, i.paymentMethod));
    c.quantity(15, Bal2Qnty(i.qtyOnOrder));
    c.quantity(16, Bal2Qnty(i.reorderPoint));
    c.text(17, ownName(kNamesListID, i.taxAgency));
    c.text(18, ownName(kNamesListID, i.prefVendor));
    c.yes(19, i.isPassedThru);
}

void fillAccount(LineCells& c, const Accnt& a, int16_t rec) {
    c.yes(2, active(kAccntsListID, rec));
    c.text(3, fullName(kAccntsListID, rec));
    c.text(4, GetIndNSString(kAccountTypes, uint16_t(a.type)));
    c.quantity(5, Bal2Qnty(balOf(a.endingBal)));
    // These accounts get a default quantity instead of a total. For the rest the sign follows the
    // account type: where GetATypeSign gives -1, a total of -500 is shown as 500.
    if (a.type > 9 || a.special == 8) {
        c.quantity(6, BalType(QuantityType()));
    } else {
        const BalType total = Bal2Qnty(totalOf(kAccntsListID, rec));
        c.quantity(6, GetATypeSign(a.type) == -1 ? BalNegate(total) : total);
    }
    c.text(7, a.desc);
    c.text(8, a.number);
    c.text(9, a.bankNum);
    // The tax form's lines and the 1099 categories are read only for a column that shows them.
    if (c.visible(10))
        c.text(10, GetTaxLineScheduleString(a));
    if (c.visible(11))
        c.text(11, Get1099AccountCategoryString(rec));
}

void fillTerms(LineCells& c, const Term& t, int16_t rec) {
    const bool dateDriven = t.termsType != 0;
    c.yes(2, active(kTermsListID, rec));
    c.text(3, t.name);
    c.text(4, GetIndNSString(kTexts, dateDriven ? kDateDriven : kStandard));
    // The sign and the unsigned magnitude are passed apart, so a discount of -2 becomes
    // kBalNegative with 2.
    BalType percent =
        QntyCreate(t.discPerc < 0 ? kBalNegative : kBalPositive, uint32_t(std::abs(t.discPerc)), 0, true);
    c.quantity(5, percent);
    c.integer(6, t.dueDays);
    c.integer(7, t.discDays);
    // Columns 6 and 7 are filled for all terms. Columns 8 and 9 repeat the same two fields as days
    // of the month, which has a meaning only for date-driven terms; for standard ones they stay
    // blank, as does column 10.
    if (!dateDriven)
        return;
    c.integer(8, t.dueDays);
    c.integer(9, t.discDays);
    c.integer(10, t.minDays);
}

void fillToDo(LineCells& c, const ToDo& t, int16_t rec) {
    c.yes(2, active(kToDoListID, rec));
    c.text(3, t.toDoText);
    c.yes(4, t.isDone);
    // Without a reminder date the cell stays blank.
    if (!t.remindDate.isNull())
        c.date(5, DateType(t.remindDate));
}

void fillMTrans(LineCells& c, const MTrans& m) {
    EdListType* list = EdListTypeToList(kMemTransListID);
    const auto* group =
        m.parent > 0 && list ? dynamic_cast<const MTrans*>(list->GetElement(m.parent)) : nullptr;
    // An entry Rent in the group Monthly is shown as "Monthly:Rent". The group is read from the
    // list for each line, so a renamed group appears under its present name.
    c.text(2, group ? QStringLiteral("%1:%2").arg(group->name, m.name) : m.name);
    // A group gets a fixed text, as tView is used only for single transactions.
    c.text(3, m.isGroup ? GetIndNSString(kMTransTexts, 2) : GetIndNSString(kViewNames, uint16_t(m.tView)));
    c.text(4, ownName(kAccntsListID, m.sourceAccnt));
    c.amount(5, balOf(m.amount));
    c.text(6, GetIndNSString(kFrequencies, uint16_t(m.freq)));
    const bool automatic = m.enterType == 2;
    c.yes(7, automatic);
    if (!m.nextDate.isNull())
        c.date(8, DateType(m.nextDate));
    // The number left is shown for automatic entries only, and a stored 32766 leaves the cell
    // blank.
    if (automatic && m.numLeft != 32766)
        c.text(9, QString::asprintf("%d", m.numLeft));
    c.text(10, QString::asprintf("%d", m.daysInAdvance));
    c.text(11, group ? group->name : QString());
}

int16_t columnCountOf(const ListReportDefType& report) {
    // Entry 0 is not a column, as ids start at 1: a dictionary of 12 entries has 11 columns.
    return report.transDict ? int16_t(report.transDict->entries.size() - 1) : 0;
}

// The cells of one entry by its kind; false when the record is not of the kind.
using EntryCells = bool (*)(LineCells& c, const ListReportDefType& report, const EdListItemHdrType& entry,
                            int16_t rec);

// With the fill as a template argument, each pair of record type and fill becomes a plain function
// that fits EntryCells. The cast in front keeps a fill from being given a record of another type.
template <class Record, void (*Fill)(LineCells&, const ListReportDefType&, const Record&, int16_t)>
bool entryCells(LineCells& c, const ListReportDefType& report, const EdListItemHdrType& entry, int16_t rec) {
    const Record* record = recordAs<Record>(entry);
    if (!record)
        return false;
    Fill(c, report, *record, rec);
    return true;
}

// The wrappers from here on bring fills with fewer parameters to the signature that entryCells
// expects.
void otherNameCells(LineCells& c, const ListReportDefType&, const Name& n, int16_t rec) {
    fillOtherName(c, n, rec);
}
void itemCells(LineCells& c, const ListReportDefType&, const Item& i, int16_t rec) {
    fillItem(c, i, rec);
}
void accountCells(LineCells& c, const ListReportDefType&, const Accnt& a, int16_t rec) {
    fillAccount(c, a, rec);
}
void termCells(LineCells& c, const ListReportDefType&, const Term& t, int16_t rec) {
    fillTerms(c, t, rec);
}
void toDoCells(LineCells& c, const ListReportDefType&, const ToDo& t, int16_t rec) {
    fillToDo(c, t, rec);
}
void mtransCells(LineCells& c, const ListReportDefType&, const MTrans& m, int16_t) {
    fillMTrans(c, m);
}

bool fillEntry(ListReportDefType* report, const EdListItemHdrType& entry, int16_t rec, TransLine& out,
               EntryCells cells) {
    if (!report || !report->transDict)
        return false;
    LineCells c(*report, out);
    c.text(1, QString());
    if (!cells(c, *report, entry, rec))
        return false;
    // The line goes out with one cell for each dictionary entry, even where the cell writer made
    // its minimum of two.
    out.cells.resize(size_t(columnCountOf(*report)) + 1);
    return true;
}

bool lineAt(ListReportDefType* report, int32_t position, TransLine& out, EntryCells cells) {
    if (!report || !report->dataList || !report->transDict)
        return false;
    // A row can ask for a position the data list does not have; the line is refused, and a posted
    // regeneration brings the rows and the list together again.
    if (position < 0 || position >= report->dataList->count()) {
        PostRegenReport(report, true, false);
        return false;
    }
    const int16_t rec = report->dataList->recNumAt(position);
    EdListType* list = EdListTypeToList(report->listKind);
    // The record is looked up anew for each line, so the cells show its present values and not
    // those from the time of sorting.
    const EdListItemHdrType* record = list && rec > 0 ? list->GetElement(rec) : nullptr;
    return record && fillEntry(report, *record, rec, out, cells);
}

ListReportDefType* reportOf(Tree* tree) {
    return AsListReport(RptLiveReport(tree));
}

using LineFill = bool (*)(Tree* tree, const TransFill& fill, TransLine& out);

// Each kind's fill function and entry cells, by list kind and, for names, name kind.
struct KindFill {
    int16_t listKind;
    int16_t nameKind;
    LineFill line;
    EntryCells cells;
};
const KindFill* kindFillOf(const ListReportDefType& report);

} // namespace

// This function and the eight after it differ only in the record type and fill they pass on; the
// line index is the position in the data list.
bool FillInCustomerListReportLine(Tree* tree, const TransFill& fill, TransLine& out) {
    return lineAt(reportOf(tree), fill.lineIndex, out, entryCells<Name, fillCustomer>);
}
bool FillInVendorListReportLine(Tree* tree, const TransFill& fill, TransLine& out) {
    return lineAt(reportOf(tree), fill.lineIndex, out, entryCells<Name, fillVendor>);
}
bool FillInEmployeeListReportLine(Tree* tree, const TransFill& fill, TransLine& out) {
    return lineAt(reportOf(tree), fill.lineIndex, out, entryCells<Name, fillEmployee>);
}
bool FillInOtherNamesListReportLine(Tree* tree, const TransFill& fill, TransLine& out) {
    return lineAt(reportOf(tree), fill.lineIndex, out, entryCells<Name, otherNameCells>);
}
bool FillInItemListReportLine(Tree* tree, const TransFill& fill, TransLine& out) {
    return lineAt(reportOf(tree), fill.lineIndex, out, entryCells<Item, itemCells>);
}
bool FillInAccntListReportLine(Tree* tree, const TransFill& fill, TransLine& out) {
    return lineAt(reportOf(tree), fill.lineIndex, out, entryCells<Accnt, accountCells>);
}
bool FillInTermListReportLine(Tree* tree, const TransFill& fill, TransLine& out) {
    return lineAt(reportOf(tree), fill.lineIndex, out, entryCells<Term, termCells>);
}
bool FillInToDoListReportLine(Tree* tree, const TransFill& fill, TransLine& out) {
    return lineAt(reportOf(tree), fill.lineIndex, out, entryCells<ToDo, toDoCells>);
}
bool FillInMTransListReportLine(Tree* tree, const TransFill& fill, TransLine& out) {
    return lineAt(reportOf(tree), fill.lineIndex, out, entryCells<MTrans, mtransCells>);
}

namespace {

const KindFill* kindFillOf(const ListReportDefType& report) {
    // A row's cells procedure must be the one its line function uses: the engine's requests go
    // through line, FillInListReportLine and FillInListReportEntry through cells.
    static const KindFill kinds[] = {
        {kNamesListID, 1, FillInCustomerListReportLine, entryCells<Name, fillCustomer>},
        {kNamesListID, 2, FillInVendorListReportLine, entryCells<Name, fillVendor>},
        {kNamesListID, 3, FillInEmployeeListReportLine, entryCells<Name, fillEmployee>},
        {kNamesListID, 4, FillInOtherNamesListReportLine, entryCells<Name, otherNameCells>},
        {kItemsListID, 0, FillInItemListReportLine, entryCells<Item, itemCells>},
        {kAccntsListID, 0, FillInAccntListReportLine, entryCells<Accnt, accountCells>},
        {kTermsListID, 0, FillInTermListReportLine, entryCells<Term, termCells>},
        {kToDoListID, 0, FillInToDoListReportLine, entryCells<ToDo, toDoCells>},
        {kMemTransListID, 0, FillInMTransListReportLine, entryCells<MTrans, mtransCells>},
    };
    // Only the names list is split by name kind; for the other lists the report's nameKind is not
    // looked at. A report without a row gets no lines.
    for (const KindFill& k : kinds)
        if (k.listKind == report.listKind && (k.listKind != kNamesListID || k.nameKind == report.nameKind))
            return &k;
    return nullptr;
}

} // namespace

// ---- The data lists ----

ListReportDataList::ListReportDataList(ListReportDefType* report, ElfFilterProc filter,
                                       ElfCompareProc compare, int16_t itemSize) {
    // Without a list the object stays empty, and valid() tells the caller so.
    EdListType* list = report ? EdListTypeToList(report->listKind) : nullptr;
    if (!list)
        return;
    m_key = ++nextKey;
    // The report must be registered before the sub-list is made, because the filter already runs
    // while the members are collected and finds its report by this key.
    liveReports()[m_key] = report;
    // Over the whole list: the filter keeps the report's name kind (a sub-list of one view does not see
    // the changes of its entries).
    m_list = std::make_unique<ElfList>(list, int16_t(0), filter, m_key, compare, itemSize, ListReportElfProc,
                                       report);
}

ListReportDataList::~ListReportDataList() {
    // The sub-list goes first, so that a filter call during its teardown can still find the report
    // by the key.
    m_list.reset();
    liveReports().erase(m_key);
}

bool ListReportDataList::valid() const {
    return m_list && m_list->GetElfList();
}
int32_t ListReportDataList::count() const {
    return m_list ? ElfListGetCount(m_list.get()) : 0;
}
int16_t ListReportDataList::recNumAt(int32_t position) const {
    // The 0 stands for no record, and lineAt refuses it.
    return m_list ? ElfListGetItemRef(m_list.get(), position) : int16_t(0);
}

// Each of these types ties together a filter, a compare procedure and an element size that must
// agree, since the fill writes into elements of that size and the compare reads them: 44 bytes for
// accounts and items, 172 for names, 34 for terms and memorized transactions, 102 for to-dos.
ListReportAccntElfListType::ListReportAccntElfListType(ListReportDefType* report)
    : ListReportDataList(report, ListReportAccntFilterElfProc, EdListPopupAccntCompare, kLongItemSize) {}
ListReportNameElfListType::ListReportNameElfListType(ListReportDefType* report)
    : ListReportDataList(report, ListReportNameFilterElfProc, EdListPopupNameCompare, kNameItemSize) {}
ListReportItemElfListType::ListReportItemElfListType(ListReportDefType* report)
    : ListReportDataList(report, ListReportItemFilterElfProc, EdListPopupItemCompare, kLongItemSize) {}
ListReportTermElfListType::ListReportTermElfListType(ListReportDefType* report)
    : ListReportDataList(report, ListReportTermFilterElfProc, EdListPopupTermCompare, kShortItemSize) {}
ListReportMTransElfListType::ListReportMTransElfListType(ListReportDefType* report)
    : ListReportDataList(report, ListReportMTransFilterElfProc, EdListPopupMTransCompare, kShortItemSize) {}
ListReportToDoElfListType::ListReportToDoElfListType(ListReportDefType* report)
    : ListReportDataList(report, ListReportToDoFilterElfProc, EdListPopupToDoCompare, kToDoItemSize) {}

std::unique_ptr<ListReportDataList> MakeListReportDataList(ListReportDefType* report) {
    switch (report ? report->listKind : 0) {
    case kAccntsListID:
        return std::make_unique<ListReportAccntElfListType>(report);
    case kNamesListID:
        return std::make_unique<ListReportNameElfListType>(report);
    case kItemsListID:
        return std::make_unique<ListReportItemElfListType>(report);
    case kTermsListID:
        return std::make_unique<ListReportTermElfListType>(report);
    case kMemTransListID:
        return std::make_unique<ListReportMTransElfListType>(report);
    case kToDoListID:
        return std::make_unique<ListReportToDoElfListType>(report);
    default:
        // A list without a data list type gives null, which populate turns into a failure.
        return nullptr;
    }
}

intptr_t ListReportAccntFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b) {
    return filterStep(elf, message, a, b, AccntCheckFilterItems, accntSortText);
}
intptr_t ListReportNameFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b) {
    return filterStep(elf, message, a, b, nameCheck, nameSortText);
}
intptr_t ListReportItemFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b) {
    return filterStep(elf, message, a, b, ItemCheckFilterItems, itemSortText);
}
intptr_t ListReportTermFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b) {
    return filterStep(elf, message, a, b, TermsCheckFilterItems, termSortText);
}
intptr_t ListReportMTransFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b) {
    return filterStep(elf, message, a, b, MTransCheckFilterItems, mtransSortText);
}
intptr_t ListReportToDoFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b) {
    return filterStep(elf, message, a, b, ToDoCheckFilterItems, toDoSortText);
}

int EdListPopupAccntCompare(const uint8_t* a, const uint8_t* b) {
    return compareSortTexts(a, b);
}
int EdListPopupNameCompare(const uint8_t* a, const uint8_t* b) {
    const int top = compareSortTexts(a, b);
    // The full name decides only between entries of the same ancestor. With the full name alone, a
    // customer "Smith Bros" could fall between "Smith" and Smith's jobs.
    if (top != 0)
        return top;
    return sortKeys().compare(reinterpret_cast<const char*>(a + 2 + kSortBytes),
                              reinterpret_cast<const char*>(b + 2 + kSortBytes));
}
int EdListPopupItemCompare(const uint8_t* a, const uint8_t* b) {
    return compareSortTexts(a, b);
}
int EdListPopupTermCompare(const uint8_t* a, const uint8_t* b) {
    return compareSortTexts(a, b);
}
int EdListPopupMTransCompare(const uint8_t* a, const uint8_t* b) {
    return compareSortTexts(a, b);
}
int EdListPopupToDoCompare(const uint8_t* a, const uint8_t* b) {
    return compareSortTexts(a, b);
}

void ListReportElfProc(ElfList* client, int16_t message, const ElfChange&) {
    auto* report = static_cast<ListReportDefType*>(client->GetRefCon());
    if (!report || report->destroyed)
        return;
    // Added and removed entries are counted on the total node; any other message changes no count
    // and only leads to the regeneration below.
    NodeTreeType* rows = report->rowTree.get();
    if (message == kElfAdded)
        IncTxRefCount(rows, report->totalNode, -1, nullptr);
    else if (message == kElfRemoved)
        DecTxRefCount(rows, report->totalNode, -1, nullptr);
    // The initial members arrive while the sub-list is made, inside the populate step.
    if (report->dataList)
        PostRegenReport(report, false, false);
}

// ---- The row axis ----

bool CreateListReportAxis(NodeTreeType* tree, AxisDef* def) {
    ListReportDefType* report = def ? AsListReport(def->report) : nullptr;
    if (!tree || !report)
        return false;
    tree->listId = report->listKind;
    tree->listView = uint8_t(report->nameKind);
    // The axis is this one total node. Its number is kept on the report because ListReportElfProc
    // counts the entries on it, so the axis has to be there before the data list is built.
    const int32_t node =
        AllocTotalNode(tree, -1, -1, 0, 0, 30, 1, 7400, NodeText::none(),
                       report->modifyOnOpen ? NodeText::fromList(95) : NodeText::none(), NodeText::none(), 2);
    if (node < 0)
        return false;
    report->totalNode = node;
    return true;
}

int32_t FindTxInListReportAxis(NodeTreeType*, long, const Target*, unsigned long, const Master*, bool*) {
    // No transaction leads to a row of this axis; its entries are counted as the sub-list reports
    // them.
    return -1;
}
bool SetZTListReportAxis(TCritEditType*, NodeTreeType*, long) {
    return true;
}
void SetTCritListReportAxis(NodeTreeType*, TCritType*) {}

// ---- The report procedure and its messages ----

int32_t ListReportEdListRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t) {
    // Only message 0, which makes the report, is handled; the answer 1 means it was made.
    if (message != 0 || !report)
        return 0;
    if (!CreateTransReport(reinterpret_cast<Tree*>(a), report))
        return 0;
    // Set once the report has been made; this procedure drops the data list when the report is
    // regenerated or destroyed.
    RptSetCallback(report, EdListRptMsgProc);
    return 1;
}

void EdListRptMsgProc(ReportDefType* report, int16_t message, long, long) {
    ListReportDefType* list = AsListReport(report);
    if (!list)
        return;
    if (message == kRptMsgDestroying) {
        // The sub-list holds a pointer to the report, so it has to go while the report still
        // exists.
        freeDataList(list);
    } else if (message == kRptMsgRegenStarts) {
        // The old lines go now and message 3 builds them anew. The columns are memorized here so
        // that message 1 can bring back the user's widths and choice of columns.
        freeDataList(list);
        if (list->isListReport)
            MemorizeEdListReportDict(list);
    }
}

void MemorizeEdListReportDict(ReportDefType* report) {
    if (!report || !report->transDict || !report->memTxDict)
        return;
    auto& memory = report->memTxDict->entries;
    const auto& dict = report->transDict->entries;
    // The two sets are paired by position, up to the end of the shorter one. The flag set
    // afterwards lets ListReportRecallTxDict take over the widths too.
    for (size_t i = 0; i < dict.size() && i < memory.size(); ++i)
        memory[i] = {dict[i].colID, dict[i].width, dict[i].visible};
    report->txDictMemorized = true;
}

void ListReportRecallTxDict(ReportDefType* report) {
    if (!report || !report->transDict || !report->memTxDict)
        return;
    auto& dict = report->transDict->entries;
    // Stored columns are found by their id and not by position, so a set stored in another order
    // still reaches the right columns.
    for (MemTxDictEntry& m : report->memTxDict->entries) {
        int16_t customIndex = 0;
        for (TransDictEntry& e : dict) {
            const bool isMatch = e.colID == m.colID;
            if (e.customField) {
                // A visible custom column whose field has gone from every name kind is hidden for good.
                if (e.visible && CustomDictIndexInUse(customIndex, 0) < 0) {
                    e.visible = false;
                    e.unavailable = true;
                    m.visible = false;
                }
                // Counts the custom columns from the start of the dictionary and must step for
                // each one passed, matched or not, since the count is the field's number.
                ++customIndex;
            }
            if (!isMatch)
                continue;
            // Stored widths count only once the set has been memorized; until then the
            // dictionary's own widths stay. Visibility is taken over either way.
            if (report->txDictMemorized)
                e.width = m.width;
            e.visible = m.visible && !e.unavailable;
            break;
        }
    }
}

void ListReportAddTxDictStringsToTree(Tree* tree, ReportDefType* report) {
    if (!tree || !report || !tree->strings || !report->transDict)
        return;
    uint16_t bucket = 0;
    int customIndex = 0;
    for (TransDictEntry& e : report->transDict->entries) {
        QString title;
        if (e.customField) {
            if (e.titleIndex != 0) {
                char label[80] = {};
                CustomDictGetLabelDirectIndex(label, sizeof label, customIndex);
                title = QString::fromUtf8(label);
            }
            // Counted even when the column has no title, so that the custom columns after it still
            // get their own labels.
            ++customIndex;
        } else if (e.titleIndex != 0) {
            title = GetIndNSString(kListReportTitles, uint16_t(e.titleIndex));
        }
        // The leading column's title is a blank.
        if (e.leadColumn)
            title = QStringLiteral(" ");
        // An empty title takes the shared null string and adds nothing to the tree's strings.
        e.title = title.isEmpty() ? StringBucket::kNullStrID : tree->strings->AddString(&bucket, title);
        // A width of 0 means that none has been chosen. A hidden column keeps its 0 and gets a
        // default width when it is first shown.
        if (e.width == 0 && tree->view && e.visible)
            e.width = DefaultTransColumnWidth(static_cast<const Report*>(tree->view), e);
    }
}

namespace {

bool populate(ListReportDefType* report) {
    // The old lines are dropped whatever follows, so neither a failure nor a postponed start
    // leaves lines chosen by earlier criteria.
    report->dataList.reset();
    if (report->modifyOnOpen) {
        // Opened with its modify dialog first: the lines are read once the dialog has set the columns.
        return true;
    }
    std::unique_ptr<ListReportDataList> made = MakeListReportDataList(report);
    if (!made || !made->valid())
        return false;
    // Put in place only when complete: while dataList is empty, ListReportElfProc posts no
    // regeneration for the entries that arrive during the building.
    report->dataList = std::move(made);
    return true;
}

int32_t lineProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    ListReportDefType* report = reportOf(tree);
    // One line serves all list reports, so the caller must be done with it before asking for
    // another, even for a different report.
    static TransLine line; // kept until the next request
    switch (message) {
    case 1:
        if (!report)
            return 0;
        // The recall comes first, because the title step gives default widths only to visible
        // columns of width 0, and the recall settles both.
        ListReportRecallTxDict(report);
        ListReportAddTxDictStringsToTree(tree, report);
        if (auto** out = reinterpret_cast<TransDict**>(a))
            *out = report->transDict.get();
        return 0;
    case 2: {
        auto* request = reinterpret_cast<RenderRowRequest*>(a);
        if (!report || !request || !request->fill)
            return 0;
        const KindFill* kind = kindFillOf(*report);
        const bool made = kind && kind->line(tree, *request->fill, line);
        request->line = made ? &line : nullptr;
        return made ? 1 : 0;
    }
    // For this message 0 means success and 1 failure, the reverse of message 2.
    case 3:
        if (!report)
            return 1;
        return populate(report) ? 0 : 1;
    case 6: {
        // The entry of the row opens in its own edit window.
        const auto* zoom = reinterpret_cast<const ZoomthroughRecord*>(a);
        // The row may be older than the data list, so its index is checked against the present
        // count before the entry is looked up.
        if (!report || !report->dataList || !zoom || zoom->lineIndex < 0 ||
            zoom->lineIndex >= report->dataList->count())
            return 0;
        const int16_t rec = report->dataList->recNumAt(zoom->lineIndex);
        EdListDoEdit(EdListTypeToList(report->listKind), report->nameKind, rec, 0, nullptr, report->window,
                     false);
        return 0;
    }
    case 8:
        if (report) {
            // The data list refers to the report and must be gone before RptDestroy runs.
            freeDataList(report);
            RptDestroy(report);
        }
        return 0;
    case 9:
        if (!report)
            return tree && tree->report ? 1 : 0;
        // Answers 1 while a regeneration or recalculation is still due.
        return report->needsRegen || report->needsRecalc ? 1 : 0;
    case 10:
        if (report && a && b)
            RptPrevPeriod(report, reinterpret_cast<DateType*>(a), reinterpret_cast<DateType*>(b));
        return 0;
    case 13:
        return 1;
    default:
        return 0;
    }
}

} // namespace

int32_t ListReportRTEdListCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    try {
        return lineProc(tree, message, a, b);
    } catch (const std::exception&) {
        // The engine expects a number back and not an exception, so a failure is answered in the
        // message's own terms: 1 for message 3, where 1 means failure, and 0 for the rest.
        WarnMsg(25000, 24);
        return message == 3 ? 1 : 0;
    }
}

bool FillInListReportLine(ListReportDefType* report, int32_t position, TransLine& out) {
    // Takes the report itself instead of a tree, and otherwise fills the same cells as a line
    // request from the engine.
    const KindFill* kind = report ? kindFillOf(*report) : nullptr;
    return kind && lineAt(report, position, out, kind->cells);
}

bool FillInListReportEntry(ListReportDefType* report, const EdListItemHdrType& entry, int16_t rec,
                           TransLine& out) {
    // Works from the record the caller holds and needs no data list, so the entry need not be
    // among the report's lines; only the column dictionary must be there.
    const KindFill* kind = report ? kindFillOf(*report) : nullptr;
    return kind && fillEntry(report, entry, rec, out, kind->cells);
}

QString TaxIDShownToCurrentUser(const QString& taxID) {
    const auto user = UsersMgr::sharedInstance().currentUser();
    // The full number is returned when there is no current user or the user has the administrator
    // or payroll role.
    if (!user || user->userHasRole({kAdminRoleType, kPayrollRoleType}))
        return taxID;
    QString shown = taxID;
    // Counts digits from the right: the last four stay, those before them become X, and other
    // characters are kept, so "123-45-6789" is shown as "XXX-XX-6789". A number with four digits
    // or fewer comes out unchanged.
    int keep = 4;
    for (qsizetype i = shown.size() - 1; i >= 0; --i) {
        if (!shown[i].isDigit())
            continue;
        if (keep > 0)
            --keep;
        else
            shown[i] = QLatin1Char('X');
    }
    return shown;
}

bool ListReportLayout(ReportDefType* report) {
    const auto& layout = ListReportDialogHooks().layout;
    // Without a layout dialog in place the answer is true, as if it had been accepted.
    return layout ? layout(report) : true;
}

bool ListReportCritDialog(ReportDefType* report) {
    if (const auto& filters = ListReportDialogHooks().filters)
        filters(report, nullptr, 2);
    // The answer is true whether or not a filter dialog was there to open.
    return true;
}

void RptRegisterListReportLines() {
    // Both records are static because the registries are given their addresses and not copies made
    // here, so they have to last as long as the program runs.
    static const AxisFuncType axis = {kListReportAxis,     CreateListReportAxis,   FindTxInListReportAxis,
                                      SetZTListReportAxis, SetTCritListReportAxis, nullptr};
    static const ReportCallBackFunc style = {kListReportClass, ListReportRTEdListCallBackProc,
                                             ListReportEdListRptProc, 1};
    RptAxisListAdd(&axis);
    RptCallBackListAdd(&style);
}
