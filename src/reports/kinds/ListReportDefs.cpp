/*
 * Builds the list reports: a static table gives each report id its list kind, name kind and
 * starting columns, and a shared create routine turns a blank report into that kind. Creation
 * makes the column dictionary first and then the set of visible columns, because the set is filled
 * from the dictionary by position. The set can also be turned into a fixed-size byte image and
 * back, and an image is checked against the report's current dictionary before it replaces
 * anything. Registration walks the same table, so a report's row decides both how it is registered
 * and what it starts with.
 */
#include "reports/kinds/ListReportDefs.h"

#include "core/base/Messages.h"
#include "records/CustomDict.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/kinds/ListReportLines.h"

#include <algorithm>

// Read at creation, for report 225 alone: while it is true that report starts with columns 1 to 10
// visible instead of the six in its table row. Changing it later does not touch a set already
// made.
bool gXMLOutput = false;

namespace {

constexpr int16_t kMessages = 14360;
constexpr int16_t kBadMemorizedSet = 1;
// One column in the byte image: two bytes of id, two of width, one visible flag and one zero byte.
// The writer emits these fields one by one, so its pushes and this stride must change together.
constexpr int16_t kRecordBytes = 6;

// One column: id, title in list 14351, width in characters, column type.
struct Col {
    int16_t id, title, width, type;
};

// A dictionary of `count` entries: entry 0 unavailable, the listed columns, the custom fields and their
// spares unavailable until set up, every other entry an unused placeholder.
TransDict* makeDict(ReportDefType* report, int16_t count, std::initializer_list<Col> cols,
                    int16_t firstCustom, int16_t nameKind) {
    // The caller must keep every listed id below count and firstCustom + 15 within count, since
    // both are used as direct indexes with no range check. A firstCustom of 0 means the list has
    // no custom fields, and nameKind is then not used.
    if (!report)
        return nullptr;
    auto dict = std::make_unique<TransDict>();
    dict->entries.resize(size_t(count));
    // Each entry's id equals its position, which the visible set and the byte image both depend
    // on. Everything starts unavailable, so ids that no later step claims stay as placeholders and
    // the numbering keeps its gaps.
    for (int16_t i = 0; i < count; ++i) {
        TransDictEntry& e = dict->entries[size_t(i)];
        e.colID = i;
        e.unavailable = true;
    }
    // The listed order does not matter, because each column is stored at the index given by its
    // id. Only id 1, the blank column, is marked as the lead column.
    for (const Col& c : cols) {
        TransDictEntry& e = dict->entries[size_t(c.id)];
        e.titleIndex = c.title;
        e.defaultChars = c.width;
        e.type = c.type;
        e.unavailable = false;
        e.leadColumn = c.id == 1;
    }
    if (firstCustom > 0) {
        // All fifteen custom slots are marked as custom fields whether or not they are set up. For
        // customers, k = 2 lands on entry 50; if CustomDictIndexInUse gives a negative index for
        // it, the entry gets title index 0 and stays unavailable.
        for (int16_t k = 0; k < 15; ++k) {
            TransDictEntry& e = dict->entries[size_t(firstCustom + k)];
            const bool inUse = CustomDictIndexInUse(k, nameKind) >= 0;
            e.customField = true;
            e.defaultChars = 14;
            e.titleIndex = inUse ? 1 : 0;
            e.unavailable = !inUse;
        }
    }
    // The report takes ownership and any earlier dictionary is destroyed here, so pointers into
    // the old one end with this line. The returned pointer is borrowed and lasts only until the
    // next replacement.
    report->transDict = std::move(dict);
    return report->transDict.get();
}

// The blank leading column every kind starts with.
constexpr Col kLead{1, kListReportTitleLead, 3, 0};

// Returns false when the report is null or not a list report, or when the id has no row in the
// table; in those cases nothing has been changed. A later failure leaves the fields set below in
// place.
bool create(ReportDefType* report, int16_t reportID) {
    ListReportDefType* list = AsListReport(report);
    const ListReportKind* kind = ListReportKindOf(reportID);
    if (!list || !kind)
        return false;
    list->listKind = kind->listKind;
    list->nameKind = kind->nameKind;
    list->rowAxis = kListReportAxis;
    list->reportClass = kListReportClass;
    list->dateCrit.code = kDTCritToday;
    list->isListReport = true;
    list->singleAccountNode = true;
    list->noToolbarControl5 = true;
    TransDict* dict = nullptr;
    // The list kind picks the dictionary, and for kind 2 the name kind decides further: 1, 2 and 3
    // have their own, and any other value falls to the other names. A new list kind in the table
    // needs a case here, otherwise dict stays null and creation fails.
    switch (kind->listKind) {
    case 1:
        dict = DefineListReportAccntTransDict(report);
        break;
    case 2:
        dict = kind->nameKind == 1   ? DefineListReportCustomerTransDict(report)
               : kind->nameKind == 2 ? DefineListReportVendorTransDict(report)
               : kind->nameKind == 3 ? DefineListReportEmployeeTransDict(report)
                                     : DefineListReportOtherNamesTransDict(report);
        break;
    case 3:
        dict = DefineListReportItemTransDict(report);
        break;
    case 6:
        dict = DefineListReportTermsTransDict(report);
        break;
    case 13:
        dict = DefineListReportMTransTransDict(report);
        break;
    case 19:
        dict = DefineListReportToDoTransDict(report);
        break;
    default:
        break;
    }
    if (!dict)
        return false;
    // This must come after the dictionary is in place, because SetMemEdListDict refuses a report
    // without one. The ten ids leave out column 11, the last in the account dictionary.
    if (reportID == 225 && gXMLOutput)
        return SetMemEdListDict(report, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    return SetMemEdListDict(report, kind->defaults);
}

// Writes the low byte first whatever the machine's byte order. Going through uint16_t keeps
// negative values well defined: -2 becomes 0xFFFE and is stored as FE, FF.
void putLE16(std::vector<uint8_t>& out, int16_t v) {
    out.push_back(uint8_t(uint16_t(v) & 0xFF));
    out.push_back(uint8_t(uint16_t(v) >> 8));
}

// The inverse of putLE16: FE, FF gives 0xFFFE and so -2. The caller must have made sure that two
// bytes can be read at p.
int16_t getLE16(const uint8_t* p) {
    return int16_t(uint16_t(p[0]) | uint16_t(uint16_t(p[1]) << 8));
}

} // namespace

ListReportDefType::ListReportDefType() = default;

// Teardown has to run in this destructor body: once the base class destructor takes over, the
// object no longer counts as a ListReportDefType and AsListReport would return null for it. The
// list data is released only afterwards.
ListReportDefType::~ListReportDefType() {
    // The teardown's messages reach this report's own parts while they still exist.
    Teardown();
    dataList.reset();
}

// Gives null both for a null report and for a report of another type, so callers need just one
// test.
ListReportDefType* AsListReport(ReportDefType* report) {
    return dynamic_cast<ListReportDefType*>(report);
}

const std::vector<ListReportKind>& ListReportKinds() {
    // Each row holds the report id, its name string, its create function, the list kind, the name
    // kind (0 outside the name lists) and the columns visible at the start. The order of those
    // columns has no effect, since they are only tested for membership: {1, 3, 4, 18, 8} shows the
    // same set as {1, 3, 4, 8, 18}. The vector is built on the first call and never changes, so
    // pointers to its rows stay valid.
    static const std::vector<ListReportKind> kinds = {
        {213, "STDREP_LIST_CUSTOMER_PHONE", CreateCustomerPhone, 2, 1, {1, 3, 18}},
        {214,
         "STDREP_LIST_CUSTOMER_CONTACT",
         CreateCustomerContact,
         2,
         1,
         {1, 3, 10, 11, 12, 13, 14, 16, 18, 32}},
        {215, "STDREP_LIST_VENDOR_PHONE", CreateVendorPhone, 2, 2, {1, 3, 20}},
        {216,
         "STDREP_LIST_VENDOR_CONTACT",
         CreateVendorContact,
         2,
         2,
         {1, 3, 5, 12, 13, 14, 15, 16, 18, 20, 27}},
        {218, "STDREP_LIST_EMPLOYEE_CONTACT", CreateEmployeeContact, 2, 3, {1, 3, 8, 9, 14, 15, 16, 17, 18}},
        {219, "STDREP_LIST_OTHERNAME_PHONE", CreateOtherNamePhone, 2, 4, {1, 2, 16}},
        {220,
         "STDREP_LIST_OTHERNAME_CONTACT",
         CreateOtherNameContact,
         2,
         4,
         {1, 2, 9, 10, 11, 12, 13, 16, 19}},
        {221, "STDREP_LIST_ITEM_PRICELIST", CreateItemPriceList, 3, 0, {1, 3, 4, 18, 8}},
        {222, "STDREP_LIST_ITEM_DETAIL", CreateItemDetail, 3, 0, {1, 3, 4, 5, 12, 8, 13, 7, 16, 15, 18}},
        {225, "STDREP_LIST_ACCOUNT_DETAIL", CreateAccountDetail, 1, 0, {1, 3, 4, 6, 7, 10}},
        {226, "STDREP_LIST_TODO_DETAIL", CreateToDoDetail, 19, 0, {1, 4, 5, 3}},
        {227, "STDREP_LIST_TERMS_DETAIL", CreateTermsDetail, 6, 0, {1, 3, 4, 5, 6, 7, 8}},
        {228, "STDREP_LIST_MTRANS_DETAIL", CreateMTransDetail, 13, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    return kinds;
}

// A linear search that returns a pointer into the static table, or null for an id without a row,
// such as 217. Callers must not free it.
const ListReportKind* ListReportKindOf(int16_t reportID) {
    for (const ListReportKind& k : ListReportKinds())
        if (k.reportID == reportID)
            return &k;
    return nullptr;
}

// The create callback receives no report id, so each kind needs its own small function that
// supplies one. The number passed must match the table row that names the function, or the report
// would get another row's dictionary and columns. The second report argument is ignored.
bool CreateCustomerPhone(ReportDefType* r, ReportDefType*) {
    return create(r, 213);
}
bool CreateCustomerContact(ReportDefType* r, ReportDefType*) {
    return create(r, 214);
}
bool CreateVendorPhone(ReportDefType* r, ReportDefType*) {
    return create(r, 215);
}
bool CreateVendorContact(ReportDefType* r, ReportDefType*) {
    return create(r, 216);
}
bool CreateEmployeeContact(ReportDefType* r, ReportDefType*) {
    return create(r, 218);
}
bool CreateOtherNamePhone(ReportDefType* r, ReportDefType*) {
    return create(r, 219);
}
bool CreateOtherNameContact(ReportDefType* r, ReportDefType*) {
    return create(r, 220);
}
bool CreateItemPriceList(ReportDefType* r, ReportDefType*) {
    return create(r, 221);
}
bool CreateItemDetail(ReportDefType* r, ReportDefType*) {
    return create(r, 222);
}
bool CreateAccountDetail(ReportDefType* r, ReportDefType*) {
    return create(r, 225);
}
bool CreateToDoDetail(ReportDefType* r, ReportDefType*) {
    return create(r, 226);
}
bool CreateTermsDetail(ReportDefType* r, ReportDefType*) {
    return create(r, 227);
}
bool CreateMTransDetail(ReportDefType* r, ReportDefType*) {
    return create(r, 228);
}

// These numbers repeat the firstCustom arguments of the customer, vendor and employee dictionaries
// below, so a change to one must be made in both places. 0 means there are no custom columns, as
// for other names.
int16_t ListReportFirstCustomColumn(int16_t nameKind) {
    switch (nameKind) {
    case 1:
        return 48;
    case 2:
        return 33;
    case 3:
        return 23;
    default:
        return 0;
    }
}

// Of the 72 entries, 1 to 47 are fixed columns, 48 to 62 the custom fields, 63 to 67 unused
// placeholders and 68 to 71 fixed again. Ids are also used in the table's starting columns and
// written into byte images, so renumbering a column changes what existing sets refer to.
TransDict* DefineListReportCustomerTransDict(ReportDefType* report) {
    return makeDict(report, 72,
                    {kLead,
                     {2, 20001, 6, 0},
                     {3, 20156, 30, 0},
                     {4, 20047, 18, 0},
                     {5, 20048, 7, 0},
                     {6, 20049, 12, 0},
                     {7, 20050, 4, 0},
                     {8, 20051, 12, 0},
                     {9, 20062, 24, 0},
                     {10, 20142, 24, 0},
                     {11, 20143, 20, 0},
                     {12, 20124, 12, 0},
                     {13, 20125, 6, 0},
                     {14, 20126, 6, 0},
                     {15, 20127, 12, 0},
                     {16, 20055, 16, 0},
                     {17, 20056, 16, 0},
                     {18, 20052, 12, 0},
                     {19, 20053, 12, 0},
                     {20, 20054, 12, 0},
                     {21, 20132, 12, 0},
                     {22, 20068, 24, 0},
                     {23, 20167, 24, 0},
                     {24, 20168, 20, 0},
                     {25, 20128, 12, 0},
                     {26, 20129, 6, 0},
                     {27, 20130, 6, 0},
                     {28, 20131, 12, 0},
                     {29, 20046, 10, 0},
                     {30, 20077, 24, 0},
                     {31, 20006, 12, 2},
                     {32, 20007, 12, 2},
                     {33, 20025, 6, 0},
                     {34, 20070, 20, 0},
                     {35, 20071, 14, 0},
                     {36, 20072, 14, 0},
                     {37, 20073, 14, 0},
                     {38, 20074, 14, 0},
                     {39, 20075, 14, 0},
                     {40, 20076, 12, 0},
                     {41, 20158, 10, 0},
                     {42, 20159, 12, 0},
                     {43, 20160, 10, 0},
                     {44, 20161, 10, 0},
                     {45, 20162, 10, 0},
                     {46, 20163, 10, 0},
                     {47, 20164, 20, 0},
                     {68, 20171, 20, 0},
                     {69, 20172, 20, 0},
                     {70, 20169, 20, 0},
                     {71, 20170, 20, 0}},
                    48, 1);
}

// Same pattern with 55 entries: custom fields at 33 to 47, placeholders at 48 to 52, then two more
// fixed columns. The ids are not shared with the customer list: title 20052 is column 18 there and
// column 20 here.
TransDict* DefineListReportVendorTransDict(ReportDefType* report) {
    return makeDict(report, 55,
                    {kLead,
                     {2, 20001, 6, 0},
                     {3, 20078, 30, 0},
                     {4, 20047, 18, 0},
                     {5, 20072, 14, 0},
                     {6, 20086, 18, 0},
                     {7, 20048, 7, 0},
                     {8, 20049, 12, 0},
                     {9, 20050, 4, 0},
                     {10, 20051, 12, 0},
                     {11, 20084, 24, 0},
                     {12, 20142, 24, 0},
                     {13, 20143, 20, 0},
                     {14, 20124, 12, 0},
                     {15, 20125, 6, 0},
                     {16, 20126, 6, 0},
                     {17, 20127, 12, 0},
                     {18, 20055, 16, 0},
                     {19, 20056, 16, 0},
                     {20, 20052, 12, 0},
                     {21, 20053, 12, 0},
                     {22, 20054, 12, 0},
                     {23, 20046, 10, 0},
                     {24, 20077, 24, 0},
                     {25, 20132, 12, 0},
                     {26, 20006, 12, 2},
                     {27, 20007, 12, 2},
                     {28, 20085, 30, 0},
                     {29, 20075, 14, 0},
                     {30, 20076, 12, 0},
                     {31, 20087, 18, 0},
                     {32, 20088, 10, 0},
                     {53, 20171, 20, 0},
                     {54, 20172, 20, 0}},
                    33, 2);
}

// Custom fields take 23 to 37 and placeholders 38 to 42, so the two last fixed columns sit at 43
// and 44, the end of the 45 entries.
TransDict* DefineListReportEmployeeTransDict(ReportDefType* report) {
    return makeDict(report, 45,
                    {kLead,
                     {2, 20001, 6, 0},
                     {3, 20089, 30, 0},
                     {4, 20048, 7, 0},
                     {5, 20049, 12, 0},
                     {6, 20050, 4, 0},
                     {7, 20051, 12, 0},
                     {8, 20091, 14, 0},
                     {9, 20052, 12, 0},
                     {10, 20053, 12, 0},
                     {11, 20046, 10, 0},
                     {12, 20077, 24, 0},
                     {13, 20084, 24, 0},
                     {14, 20142, 24, 0},
                     {15, 20143, 20, 0},
                     {16, 20124, 12, 0},
                     {17, 20125, 6, 0},
                     {18, 20126, 6, 0},
                     {19, 20127, 12, 0},
                     {20, 20132, 12, 0},
                     {21, 20165, 10, 0},
                     {22, 20166, 10, 0},
                     {43, 20171, 20, 0},
                     {44, 20172, 20, 0}},
                    23, 3);
}

// Without custom fields the ids run from 1 to 24 with no gap. Name kind 4 is passed along but has
// no effect while the first custom column is 0.
TransDict* DefineListReportOtherNamesTransDict(ReportDefType* report) {
    return makeDict(report, 25,
                    {kLead,
                     {2, 20092, 30, 0},
                     {3, 20047, 18, 0},
                     {4, 20048, 7, 0},
                     {5, 20049, 12, 0},
                     {6, 20050, 4, 0},
                     {7, 20051, 12, 0},
                     {8, 20084, 24, 0},
                     {9, 20142, 24, 0},
                     {10, 20143, 20, 0},
                     {11, 20124, 12, 0},
                     {12, 20125, 6, 0},
                     {13, 20126, 6, 0},
                     {14, 20127, 12, 0},
                     {15, 20132, 12, 0},
                     {16, 20052, 12, 0},
                     {17, 20053, 12, 0},
                     {18, 20054, 12, 0},
                     {19, 20055, 16, 0},
                     {20, 20056, 16, 0},
                     {21, 20046, 10, 0},
                     {22, 20077, 24, 0},
                     {23, 20171, 20, 0},
                     {24, 20172, 20, 0}},
                    0, 4);
}

// The count is one more than the highest id, because entry 0 is reserved: ids 1 to 19 need 20
// entries. Adding a column means raising the count as well.
TransDict* DefineListReportItemTransDict(ReportDefType* report) {
    return makeDict(report, 20,
                    {kLead,
                     {2, 20001, 6, 0},
                     {3, 20036, 24, 0},
                     {4, 20008, 24, 0},
                     {5, 20004, 18, 0},
                     {6, 20002, 18, 0},
                     {7, 20019, 12, 0},
                     {8, 20020, 12, 0},
                     {9, 20021, 18, 0},
                     {10, 20022, 18, 0},
                     {11, 20023, 18, 0},
                     {12, 20024, 12, 0},
                     {13, 20025, 6, 0},
                     {14, 20026, 18, 0},
                     {15, 20027, 18, 0},
                     {16, 20028, 12, 0},
                     {17, 20029, 18, 0},
                     {18, 20030, 18, 0},
                     {19, 20032, 18, 0}},
                    0, 0);
}

TransDict* DefineListReportAccntTransDict(ReportDefType* report) {
    return makeDict(report, 12,
                    {kLead,
                     {2, 20001, 6, 0},
                     {3, 20002, 36, 0},
                     {4, 20004, 18, 0},
                     {5, 20006, 12, 0},
                     {6, 20007, 12, 0},
                     {7, 20008, 24, 0},
                     {8, 20009, 10, 0},
                     {9, 20010, 18, 0},
                     {10, 20011, 24, 0},
                     {11, 20118, 18, 0}},
                    0, 0);
}

TransDict* DefineListReportTermsTransDict(ReportDefType* report) {
    return makeDict(report, 11,
                    {kLead,
                     {2, 20001, 6, 0},
                     {3, 20096, 16, 0},
                     {4, 20004, 9, 0},
                     {5, 20097, 9, 0},
                     {6, 20098, 12, 0},
                     {7, 20099, 12, 0},
                     {8, 20100, 12, 0},
                     {9, 20101, 12, 0},
                     {10, 20102, 12, 0}},
                    0, 0);
}

TransDict* DefineListReportToDoTransDict(ReportDefType* report) {
    return makeDict(report, 6,
                    {kLead, {2, 20001, 6, 0}, {3, 20117, 48, 0}, {4, 20103, 9, 0}, {5, 20104, 9, 0}}, 0, 0);
}

TransDict* DefineListReportMTransTransDict(ReportDefType* report) {
    return makeDict(report, 12,
                    {kLead,
                     {2, 20037, 36, 0},
                     {3, 20004, 12, 0},
                     {4, 20038, 18, 0},
                     {5, 20039, 12, 0},
                     {6, 20040, 12, 0},
                     {7, 20041, 6, 0},
                     {8, 20042, 12, 0},
                     {9, 20043, 12, 0},
                     {10, 20044, 12, 0},
                     {11, 20045, 24, 0}},
                    0, 0);
}

// Lets callers pass a braced list of ids. The explicit vector selects the other overload, so this
// does not call itself.
bool SetMemEdListDict(ReportDefType* report, std::initializer_list<int16_t> visible) {
    return SetMemEdListDict(report, std::vector<int16_t>(visible));
}

// Makes a new visible set for the report and replaces the old one, widths included. It fails
// without a dictionary, because the column ids are copied from there.
bool SetMemEdListDict(ReportDefType* report, const std::vector<int16_t>& visible) {
    if (!report || !report->transDict)
        return false;
    auto set = std::make_unique<MemTxDict>();
    set->totCols = kMemEdListCount;
    set->dictSize = kMemEdListBytes;
    set->entries.resize(size_t(kMemEdListCount));
    const std::vector<TransDictEntry>& dict = report->transDict->entries;
    // The set has a fixed size while dictionaries differ in length, so the loop stops at the
    // shorter of the two; with the 12 account entries, positions from 12 on keep their default
    // values. Ids in visible that the dictionary lacks are simply never matched, and column 0
    // stays hidden even if listed.
    for (size_t i = 0; i < set->entries.size() && i < dict.size(); ++i) {
        MemTxDictEntry& m = set->entries[i];
        m.colID = dict[i].colID;
        m.visible = std::find(visible.begin(), visible.end(), m.colID) != visible.end() && m.colID != 0;
    }
    report->memTxDict = std::move(set);
    return true;
}

// Writes a four-byte header with the column count and total size, then one six-byte record per
// position, so column 3 starts at offset 4 + 3 * 6 = 22. A set with fewer entries is padded with
// default ones, keeping the length the same for every list.
std::vector<uint8_t> MemEdListDictToBytes(const MemTxDict& set) {
    std::vector<uint8_t> out;
    out.reserve(size_t(kMemEdListBytes));
    putLE16(out, kMemEdListCount);
    putLE16(out, kMemEdListBytes);
    for (int16_t i = 0; i < kMemEdListCount; ++i) {
        const MemTxDictEntry e = size_t(i) < set.entries.size() ? set.entries[size_t(i)] : MemTxDictEntry{};
        putLE16(out, e.colID);
        putLE16(out, e.width);
        out.push_back(e.visible ? 1 : 0);
        out.push_back(0);
    }
    return out;
}

// Returns a set only if the whole image passes, so the caller's current set is untouched by a bad
// one. The size is tested before any byte is read, which also covers the null pointer an empty
// vector may give.
std::optional<MemTxDict> MemEdListDictFromBytes(const uint8_t* bytes, size_t size, const TransDict& dict) {
    if (!bytes || size != size_t(kMemEdListBytes))
        return std::nullopt;
    if (getLE16(bytes) != kMemEdListCount || getLE16(bytes + 2) != kMemEdListBytes)
        return std::nullopt;
    MemTxDict set;
    set.totCols = kMemEdListCount;
    set.dictSize = kMemEdListBytes;
    set.entries.resize(size_t(kMemEdListCount));
    for (int16_t i = 0; i < kMemEdListCount; ++i) {
        const uint8_t* p = bytes + 4 + size_t(i) * kRecordBytes;
        MemTxDictEntry& e = set.entries[size_t(i)];
        e.colID = getLE16(p);
        e.width = getLE16(p + 2);
        // The flag must be 0 or 1 and the width 0 to 16383; one bad record rejects the whole
        // image. The sixth byte of the record is not looked at.
        if (p[4] > 1 || e.width < 0 || e.width > 0x3FFF)
            return std::nullopt;
        e.visible = p[4] == 1;
        // A column the dictionary does not have: the set belongs to another list.
        if (e.colID != 0 && (e.colID != i || size_t(i) >= dict.entries.size()))
            return std::nullopt;
    }
    return set;
}

// The report must already have its dictionary, otherwise this returns false without a warning. A
// false result after the warning still leaves a usable report when its id is in the table, because
// the starting columns are put back.
bool ListReportTakeMemorizedSet(ReportDefType* report, const std::vector<uint8_t>& bytes) {
    if (!report || !report->transDict)
        return false;
    std::optional<MemTxDict> set = MemEdListDictFromBytes(bytes.data(), bytes.size(), *report->transDict);
    if (!set) {
        WarnMsg(kMessages, kBadMemorizedSet, report->window);
        const ListReportKind* kind = ListReportKindOf(report->reportDefType);
        if (kind)
            SetMemEdListDict(report, kind->defaults);
        return false;
    }
    // The set and its flag are stored before ListReportRecallTxDict is called, so that call finds
    // the new state on the report.
    report->memTxDict = std::make_unique<MemTxDict>(std::move(*set));
    report->txDictMemorized = true;
    ListReportRecallTxDict(report);
    return true;
}

void RptRegisterListReports() {
    // The entries are static because RptListAdd is given their addresses. The vector is completely
    // filled before the first address is taken and never grows afterwards, so those pointers stay
    // valid. A second call would pass the same addresses again.
    static std::vector<CreateReportFuncs> entries = [] {
        std::vector<CreateReportFuncs> out;
        for (const ListReportKind& k : ListReportKinds()) {
            CreateReportFuncs f;
            f.reportID = k.reportID;
            f.create = k.create;
            f.layout = ListReportLayout;
            f.filterDialog = ListReportCritDialog;
            f.classCode = kRptDefClassList;
            out.push_back(f);
        }
        return out;
    }();
    // The loop variable must remain a reference: with a copy, each address handed over would point
    // to a local that is gone after the iteration.
    for (const CreateReportFuncs& f : entries)
        RptListAdd(&f);
    RptRegisterListReportLines();
}
