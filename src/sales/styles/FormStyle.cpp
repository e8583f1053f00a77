/*
 * Turns the definition table of form fields into working styles, loads and saves those styles as
 * CustomStyle records, and keeps column orders and widths consistent while they are edited. The
 * working copy is a vector of field records indexed by field number; m_Read fills it from defaults
 * or a stored record, and m_Write turns it back into a record. One mapping table drives both
 * conversions, while custom fields go through a replaceable source that ties slots to definitions.
 * The functions at the end create a style object per registered kind to apply a change across the
 * stored styles, so a kind has to be registered before they can reach it.
 */
#include "sales/styles/FormStyle.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/FormStyles.h"
#include "records/CustomDict.h"
#include "records/CustomStyle.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace {

constexpr int16_t kStyleTitles = 9950;
constexpr int16_t kStyleNames = 9850;
// Five consecutive titles start here: m_Read adds 0 to 4, giving indexes 52 to 56.
constexpr uint16_t kFirstAgingTitle = 52;
constexpr int16_t kStyleNameErr = 291;

// One row of the definition table as authored: field on, default width, screen kind, print placement,
// value type, screen object, objects, title.
struct Row {
    // The member order matters, because the table below fills rows by position.
    int16_t on, width, kind, place, type, object, objects, title;
};
// A row's position is its field number, which the mapping table further down also uses, so
// inserting or moving a row shifts the fields after it. Rows 20 to 44 have kind 1, which marks
// them as columns. A title of 0 means the field has no fixed default title.
constexpr Row kRows[kStyleFieldCount] = {
    {1, 0, 4, 4, 4, 609, 2, 1},   {1, 0, 3, 3, 3, 611, 2, 2},   {1, 0, 2, 6, 3, 613, 3, 3},
    {1, 0, 3, 3, 3, 620, 3, 4},   {1, 0, 0, 0, 3, 627, 2, 5},   {1, 0, 0, 0, 3, 629, 2, 6},
    {0, 0, 0, 0, 4, 677, 2, 7},   {1, 0, 0, 0, 3, 631, 2, 8},   {1, 0, 0, 0, 4, 633, 2, 9},
    {1, 0, 0, 0, 3, 635, 2, 10},  {1, 0, 0, 0, 3, 637, 2, 11},  {1, 0, 0, 0, 3, 639, 2, 35},
    {0, 0, 0, 0, 3, 681, 2, 0},   {0, 0, 0, 0, 3, 683, 2, 0},   {0, 0, 0, 0, 3, 685, 2, 0},
    {0, 0, 0, 0, 3, 687, 2, 0},   {0, 0, 0, 0, 3, 689, 2, 0},   {0, 0, 0, 0, 3, 691, 2, 0},
    {0, 0, 0, 0, 3, 693, 2, 0},   {0, 0, 0, 0, 3, 679, 2, 12},  {0, 15, 1, 1, 4, 0, 0, 13},
    {1, 15, 1, 1, 3, 1, 0, 14},   {1, 40, 1, 1, 3, 2, 0, 15},   {0, 15, 1, 1, 3, 3, 0, 0},
    {0, 15, 1, 1, 3, 4, 0, 0},    {0, 15, 1, 1, 3, 5, 0, 0},    {0, 15, 1, 1, 3, 6, 0, 0},
    {0, 15, 1, 1, 3, 7, 0, 0},    {0, 15, 1, 1, 3, 8, 0, 63},   {0, 15, 1, 1, 3, 9, 0, 16},
    {1, 15, 1, 1, 2, 10, 0, 17},  {0, 15, 1, 1, 3, 11, 0, 18},  {1, 15, 1, 1, 0, 13, 0, 19},
    {0, 10, 1, 1, 0, -1, 0, 70},  {0, 10, 1, 1, 0, -1, 0, 69},  {1, 15, 1, 1, 0, 14, 0, 20},
    {0, 15, 1, 1, 2, 18, 0, 75},  {0, 15, 1, 1, 0, 19, 0, 76},  {0, 15, 1, 1, 0, 20, 0, 77},
    {0, 15, 1, 1, 2, 21, 0, 78},  {0, 15, 1, 1, 0, 22, 0, 79},  {0, 15, 1, 1, 0, 23, 0, 80},
    {0, 15, 1, 1, 2, 24, 0, 81},  {0, 15, 1, 1, 2, 17, 0, 74},  {0, 15, 1, 1, 2, 25, 0, 82},
    {1, 0, 6, 3, 6, 608, 0, 0},   {1, 0, 5, 8, 3, 0, 4, 29},    {0, 0, 5, 7, 0, -1, 2, 0},
    {0, 0, 5, 7, 0, -1, 2, 0},    {1, 0, 5, 7, 0, 7, 2, 30},    {0, 0, 0, 0, 3, 1586, 2, 87},
    {0, 0, 0, 0, 3, 1588, 2, 88}, {0, 0, 0, 0, 3, 1580, 2, 84}, {0, 0, 0, 0, 3, 1584, 2, 86},
    {0, 0, 0, 0, 3, 1582, 2, 85}, {0, 0, 0, 0, 3, 1590, 2, 89}, {0, 0, 0, 0, 3, 1592, 2, 90},
};

// The customize dialog's controls: six per field from 13000 (headers have no order, width or percentage).
constexpr int16_t kFirstDialogObject = 13000;
// Fields are spaced 8 numbers apart although k only runs from 0 to 5, so two fields never share a
// control. Field 21 with k = 2 gives 13000 + 168 + 2 = 13170.
int16_t dialogObject(int field, int k) {
    return int16_t(kFirstDialogObject + 8 * field + k);
}

// The print-layout line of a field: twice its number, except the message and the total, whose lines
// follow the message and total of the layout.
int16_t fieldNumberOf(int i) {
    if (i == StyleField::kMessage)
        return 74;
    if (i == StyleField::kTotal)
        return 80;
    return int16_t(2 * i);
}

// The map is zeroed first, so the words not assigned here stay 0. The word positions have to agree
// with the accessors of StyleResourceEntry, which buildSetupMap and the column rules read through.
StyleResourceMap buildMap() {
    StyleResourceMap map{};
    for (int i = 0; i < kStyleFieldCount; ++i) {
        const Row& r = kRows[i];
        auto& w = map[size_t(i)].w;
        // Order, width and percentage controls exist just for columns; other fields get 0 in those
        // three words.
        const bool column = r.kind == 1;
        w[0] = fieldNumberOf(i);
        w[2] = r.on;
        w[3] = r.width;
        w[4] = dialogObject(i, 0);
        w[5] = dialogObject(i, 1);
        w[6] = column ? dialogObject(i, 2) : int16_t(0);
        w[7] = column ? dialogObject(i, 3) : int16_t(0);
        w[8] = column ? dialogObject(i, 4) : int16_t(0);
        w[9] = dialogObject(i, 5);
        w[10] = r.kind;
        w[12] = r.place;
        w[14] = r.type;
        w[16] = r.object;
        w[17] = r.objects;
        w[18] = r.title;
    }
    return map;
}

// Derived from the resource map through its accessors, so control numbers are defined in one
// place. Calling aStyleResourceMap() builds that map first if nobody has asked for it yet.
StyleSetupResourceMap buildSetupMap() {
    StyleSetupResourceMap map{};
    const StyleResourceMap& res = aStyleResourceMap();
    for (size_t i = 0; i < map.size(); ++i) {
        const StyleResourceEntry& e = res[i];
        map[i] = {e.fieldNumber(),
                  0,
                  e.titleField(),
                  e.screenBox(),
                  e.printBox(),
                  e.orderField(),
                  e.widthField(),
                  e.percentText(),
                  0,
                  0};
    }
    return map;
}

BalType zeroQty() {
    BalType b;
    b.SetZeroQty();
    return b;
}

// Sign and magnitude are passed separately, since the magnitude parameter is unsigned: -15 becomes
// kBalNegative with 15.
BalType quantityOf(int n) {
    return QntyCreate(n < 0 ? kBalNegative : kBalPositive, uint32_t(std::abs(n)), 0, false);
}

// A record may hold no width at all; a null reference reads as a zero quantity.
BalType widthOf(const TFBalTypeRef& ref) {
    return ref ? ref->bal() : zeroQty();
}

// ---- The stored record's mapping --------------------------------------------------------------------------

enum BitSet : uint8_t { kMainBits, kProgInvBits, kCustInfoBits };

// Ties a field number to its flag bit and its members in the record. The same bit number serves
// both the print and the screen word. Order and width stay null for fields that are not columns,
// and both conversions test for that.
struct Mapping {
    int field;
    BitSet set;
    int bit;
    QString CustomStyle::*title;
    int16_t CustomStyle::*order = nullptr;
    TFBalTypeRef CustomStyle::*width = nullptr;
};

// Bit numbers do not follow field numbers: field 28, for example, sits at bit 24 of the main set.
// They are the layout of stored records, so changing one makes existing records read wrongly.
// Loading and saving both walk this table, which keeps the two directions in step. A field without
// a row, such as 33 or 34, is not carried by it.
const std::vector<Mapping>& mappings() {
    using C = CustomStyle;
    static const std::vector<Mapping> m = {
        {0, kMainBits, 0, &C::dateTitle},
        {1, kMainBits, 1, &C::invNumTitle},
        {5, kMainBits, 2, &C::termsTitle},
        {6, kMainBits, 3, &C::dueDateTitle},
        {2, kMainBits, 4, &C::billToTitle},
        {3, kMainBits, 5, &C::shipToTitle},
        {4, kMainBits, 6, &C::poNumTitle},
        {19, kMainBits, 7, &C::other1Title},
        {21, kMainBits, 8, &C::itemTitle, &C::itemOrder, &C::itemWidth},
        {22, kMainBits, 9, &C::descTitle, &C::descOrder, &C::descWidth},
        {30, kMainBits, 10, &C::qtyTitle, &C::qtyOrder, &C::qtyWidth},
        {32, kMainBits, 11, &C::rateTitle, &C::rateOrder, &C::rateWidth},
        {35, kMainBits, 12, &C::amountTitle, &C::amountOrder, &C::amountWidth},
        {20, kMainBits, 13, &C::serviceDateTitle, &C::serviceDateOrder, &C::serviceDateWidth},
        {29, kMainBits, 14, &C::other2Title, &C::other2Order, &C::other2Width},
        {31, kMainBits, 15, &C::other3Title, &C::other3Order, &C::other3Width},
        {7, kMainBits, 16, &C::repTitle},
        {10, kMainBits, 17, &C::fobTitle},
        {8, kMainBits, 18, &C::shipDateTitle},
        {9, kMainBits, 19, &C::shipViaTitle},
        {45, kMainBits, 20, &C::title},
        {46, kMainBits, 21, &C::customerMsgTitle},
        {49, kMainBits, 22, &C::totalTitle},
        {11, kMainBits, 23, &C::jobTitle},
        {28, kMainBits, 24, &C::clas, &C::classOrder, &C::classWidth},
        {36, kProgInvBits, 0, &C::estQtyTitle, &C::estQtyOrder, &C::estQtyWidth},
        {38, kProgInvBits, 1, &C::estAmtTitle, &C::estAmtOrder, &C::estAmtWidth},
        {37, kProgInvBits, 2, &C::estRateTitle, &C::estRateOrder, &C::estRateWidth},
        {40, kProgInvBits, 3, &C::prevRateTitle, &C::prevRateOrder, &C::prevRateWidth},
        {41, kProgInvBits, 4, &C::prevAmtTitle, &C::prevAmtOrder, &C::prevAmtWidth},
        {39, kProgInvBits, 5, &C::prevQtyTitle, &C::prevQtyOrder, &C::prevQtyWidth},
        {42, kProgInvBits, 6, &C::prevPercTitle, &C::prevPercOrder, &C::prevPercWidth},
        {43, kProgInvBits, 7, &C::currPercTitle, &C::currPercOrder, &C::currPercWidth},
        {44, kProgInvBits, 8, &C::totPercTitle, &C::totPercOrder, &C::totPercWidth},
        {56, kCustInfoBits, 0, &C::custInfoCcEmailTitle, &C::custInfoCcEmailOrder, &C::custInfoCcEmailWidth},
        {55, kCustInfoBits, 1, &C::custInfoEmailTitle, &C::custInfoEmailOrder, &C::custInfoEmailWidth},
        {51, kCustInfoBits, 2, &C::custInfoAltContactTitle, &C::custInfoAltContactOrder,
         &C::custInfoAltContactWidth},
        {50, kCustInfoBits, 3, &C::custInfoContactTitle, &C::custInfoContactOrder, &C::custInfoContactWidth},
        {53, kCustInfoBits, 4, &C::custInfoAltPhoneTitle, &C::custInfoAltPhoneOrder,
         &C::custInfoAltPhoneWidth},
        {54, kCustInfoBits, 5, &C::custInfoFaxTitle, &C::custInfoFaxOrder, &C::custInfoFaxWidth},
        {52, kCustInfoBits, 6, &C::custInfoPhoneTitle, &C::custInfoPhoneOrder, &C::custInfoPhoneWidth},
    };
    return m;
}

// Returns a reference to the chosen word, so putBit can write straight into the record. With a
// const record the reference is const, which lets the loading side use the same helper.
template <class R>
auto& printSet(R& r, BitSet s) {
    return s == kMainBits ? r.printBits : s == kProgInvBits ? r.progInvPrintBits : r.custInfoPrintBits;
}
template <class R>
auto& screenSet(R& r, BitSet s) {
    return s == kMainBits ? r.screenBits : s == kProgInvBits ? r.progInvScreenBits : r.custInfoScreenBits;
}
int16_t bitOf(uint32_t set, int bit) {
    return int16_t((set >> bit) & 1u);
}
// Changes the one bit and leaves its neighbours alone, as a word is shared by many fields.
void putBit(uint32_t& set, int bit, bool on) {
    set = on ? set | (1u << bit) : set & ~(1u << bit);
}

// ---- The lists' answer ----------------------------------------------------------------------------------

class ListCustomFields : public StyleCustomFields {
public:
    // Translates a slot on the form to a custom field definition, 0 to 14. A missing list or an
    // index outside that range gives -1, which callers treat as an empty slot.
    int16_t nameSlot(int16_t kind, int slot) const override {
        EdListType* list = EdListTypeToList(kNamesListID);
        const int16_t d = list ? list->GetCustomFieldTrueIndex(int16_t(slot), kind) : int16_t(-1);
        return d >= 0 && d < 15 ? d : int16_t(-1);
    }
    // Item slots are resolved through the list's first view. The slot is checked before it indexes
    // the array, and a result outside 0 to 4 becomes -1.
    int16_t itemSlot(int slot) const override {
        EdListType* list = EdListTypeToList(kItemsListID);
        const EdListView* v = list ? list->View(0) : nullptr;
        const int16_t d =
            v && slot >= 0 && slot < kEdListCustomFieldSlots ? v->customFields[size_t(slot)] : int16_t(-1);
        return d >= 0 && d < 5 ? d : int16_t(-1);
    }
    QString nameLabel(int16_t, int field) const override { return CustomDictGetLabel(kNamesListID, field); }
    QString itemLabel(int field) const override { return CustomDictGetLabel(kItemListID, field); }
};

// Returns a reference to the pointer itself so that SetStyleCustomFields can assign through it.
// Null means no replacement is set.
const StyleCustomFields*& customSource() {
    static const StyleCustomFields* s = nullptr;
    return s;
}

} // namespace

const StyleResourceMap& aStyleResourceMap() {
    static const StyleResourceMap map = buildMap();
    return map;
}

const StyleSetupResourceMap& aStyleSetupResourceMap() {
    static const StyleSetupResourceMap map = buildSetupMap();
    return map;
}

// The pointer is stored without taking ownership, so the source must outlive its use. Passing null
// goes back to the answers from the lists.
void SetStyleCustomFields(const StyleCustomFields* source) {
    customSource() = source;
}

// Asked anew on each call, so a changed source takes effect at once, even for styles that already
// exist.
const StyleCustomFields& StyleCustomFieldsSource() {
    static const ListCustomFields lists;
    return customSource() ? *customSource() : lists;
}

// ---- FormStyle ------------------------------------------------------------------------------------------

FormStyle::FormStyle() : mResMap(aStyleResourceMap()), mSetupResMap(&aStyleSetupResourceMap()) {
    // The column rules index this vector by field number without a bounds check, so it needs an
    // entry for each row of the table from the start.
    mEdit.fields.resize(size_t(kStyleFieldCount));
}

FormStyle::~FormStyle() = default;

// The source numbers name kinds one higher than m_GetNameTypeUsed does, hence the + 1.
int16_t FormStyle::headerSlotField(int slot) const {
    return StyleCustomFieldsSource().nameSlot(int16_t(m_GetNameTypeUsed() + 1), slot);
}

int16_t FormStyle::itemSlotField(int slot) const {
    return StyleCustomFieldsSource().itemSlot(slot);
}

QString FormStyle::m_GetStyleName() const {
    return GetIndNSString(kStyleNames, uint16_t(mStyleNameIndex));
}

// Besides fetching a title, this switches the project field off on screen. m_GetDefaults sets a
// field's flags before asking for its title, so the project field ends up off on screen while its
// print flag keeps the table's value.
QString FormStyle::m_GetDefaultString(int i) {
    field(StyleField::kProject).screen = 0;
    return m_GetBaseDefaultString(i);
}

// Title index 0 yields an empty string without a lookup.
QString FormStyle::m_GetBaseDefaultString(int i) const {
    const int16_t title = aStyleResourceMap()[size_t(i)].titleIndex();
    return title > 0 ? GetIndNSString(kStyleTitles, uint16_t(title)) : QString();
}

// A field with a title index takes its fixed title. Otherwise its number decides: item slots and
// header slots take the label of the definition behind them, or an empty title if the slot is
// unassigned, and the rest are cleared.
void FormStyle::m_GetDefaults() {
    const StyleCustomFields& custom = StyleCustomFieldsSource();
    const auto nameKind = int16_t(m_GetNameTypeUsed() + 1);
    for (int i = 0; i < mFieldCount; ++i) {
        StyleFieldRecord& f = field(i);
        f.print = f.screen = entry(i).onByDefault() ? 1 : 0;
        if (entry(i).titleIndex() != 0) {
            f.title = m_GetDefaultString(i);
        } else if (i >= mFirstItemCustom && i <= mLastItemCustom) {
            const int16_t c = itemSlotField(i - mFirstItemCustom);
            f.title = c >= 0 ? custom.itemLabel(c) : QString();
        } else if (i >= mFirstHeaderCustom && i <= mLastHeaderCustom) {
            const int16_t c = headerSlotField(i - mFirstHeaderCustom);
            f.title = c >= 0 ? custom.nameLabel(nameKind, c) : QString();
        } else {
            f.title.clear();
        }
    }
    // Has to follow the loop, because orders and widths are worked out from the flags set there.
    if (mHasColumnSettings)
        m_SetOrderAndWidthDefaults();
    mStyleRead = true;
}

// Columns shown on screen are numbered from 1 without gaps, others get 0; width depends on the
// print flag instead. With the table's own flags and a range covering its columns, fields 21, 22,
// 30, 32 and 35 get orders 1 to 5 and widths 15, 40, 15, 15 and 15.
void FormStyle::m_SetOrderAndWidthDefaults() {
    if (!mHasColumnSettings)
        return;
    int16_t next = 1;
    for (int i = mFirstColumn; i <= mLastColumn; ++i) {
        StyleFieldRecord& f = field(i);
        f.order = f.screen ? next++ : int16_t(0);
        f.width = f.print ? quantityOf(entry(i).defaultWidth()) : zeroQty();
    }
}

// Custom slots are loaded for any style, the mapped standard fields just when mCustomizable is 1.
// Fields not reached keep what the working copy already held.
void FormStyle::m_CustomStyleToStyle(const CustomStyle& r) {
    for (int slot = 0; slot < mItemCustomCount; ++slot) {
        StyleFieldRecord& f = field(mFirstItemCustom + slot);
        const int16_t c = itemSlotField(slot);
        // The range is tested here again because a replacement source need not limit its answers,
        // and c indexes arrays of the record. An unassigned slot is blanked and switched off so
        // that nothing from an earlier load shows.
        if (c < 0 || c >= 5) {
            f.title.clear();
            f.print = f.screen = 0;
            continue;
        }
        f.title = r.tabFields[size_t(c)];
        // Header and item custom fields share one word: bits 0 to 14 belong to header definitions,
        // 15 to 19 to item definitions. Item definition 2 is therefore bit 17.
        f.screen = bitOf(r.custFieldScreenBits, 15 + c);
        f.print = bitOf(r.custFieldPrintBits, 15 + c);
        f.order = r.custFieldOrders[size_t(c)];
        f.width = widthOf(r.custFieldWidths[size_t(c)]);
    }
    for (int slot = 0; slot < mHeaderCustomCount; ++slot) {
        StyleFieldRecord& f = field(mFirstHeaderCustom + slot);
        const int16_t c = headerSlotField(slot);
        if (c < 0 || c >= 15) {
            f.title.clear();
            f.print = f.screen = 0;
            continue;
        }
        f.title = r.boxFields[size_t(c)];
        f.screen = bitOf(r.custFieldScreenBits, c);
        f.print = bitOf(r.custFieldPrintBits, c);
    }
    if (mCustomizable == 1) {
        for (const Mapping& m : mappings()) {
            StyleFieldRecord& f = field(m.field);
            f.print = bitOf(printSet(r, m.set), m.bit);
            f.screen = bitOf(screenSet(r, m.set), m.bit);
            f.title = r.*m.title;
            // Header fields have null order and width members, and dereferencing those would be
            // undefined.
            if (m.order)
                f.order = r.*m.order;
            if (m.width)
                f.width = widthOf(r.*m.width);
        }
    }
    mStyleRead = true;
}

// Starts from a fresh record, so whatever is not assigned below holds CustomStyle's own defaults
// rather than leftovers from the caller. It uses the same slots, bits and mapping as
// m_CustomStyleToStyle; a change to one needs the matching change in the other.
void FormStyle::m_StyleToCustomStyle(CustomStyle& r, const QString& name) const {
    r = CustomStyle();
    r.name = name;
    r.styleView = mStyleType;
    r.delCount = 0;
    for (int slot = 0; slot < mItemCustomCount; ++slot) {
        const int16_t c = itemSlotField(slot);
        if (c < 0 || c >= 5)
            continue;
        const StyleFieldRecord& f = field(mFirstItemCustom + slot);
        r.tabFields[size_t(c)] = f.title;
        putBit(r.custFieldScreenBits, 15 + c, f.screen != 0);
        putBit(r.custFieldPrintBits, 15 + c, f.print != 0);
        r.custFieldOrders[size_t(c)] = f.order;
        r.custFieldWidths[size_t(c)] = RecordAmounts::make(f.width);
    }
    for (int slot = 0; slot < mHeaderCustomCount; ++slot) {
        const int16_t c = headerSlotField(slot);
        if (c < 0 || c >= 15)
            continue;
        const StyleFieldRecord& f = field(mFirstHeaderCustom + slot);
        r.boxFields[size_t(c)] = f.title;
        putBit(r.custFieldScreenBits, c, f.screen != 0);
        putBit(r.custFieldPrintBits, c, f.print != 0);
    }
    if (mCustomizable != 1)
        return;
    for (const Mapping& m : mappings()) {
        const StyleFieldRecord& f = field(m.field);
        putBit(printSet(r, m.set), m.bit, f.print != 0);
        putBit(screenSet(r, m.set), m.bit, f.screen != 0);
        r.*m.title = f.title;
        if (m.order)
            r.*m.order = f.order;
        if (m.width)
            r.*m.width = RecordAmounts::make(f.width);
    }
    // Must come after the loop, which has just copied the class field's title into this member.
    // The fixed text replaces it, so an edited class title is not stored.
    r.clas = QStringLiteral("CLASS");
}

// With mResFlag set, a stored style counts as found but the defaults are loaded in its place. If
// the name is not found, fallback decides between defaults and failure; on failure the fields stay
// as they were and mLoaded becomes false.
bool FormStyle::m_Read(const QString& name, bool fallback) {
    const int16_t rec = CustomStyleFind(name);
    CustomStylesEdList* list = gpCustomStyleList();
    bool read = false;
    if (rec > 0 && list) {
        if (mResFlag) {
            m_GetDefaults();
        } else {
            // Works on a copy because the five titles below are overwritten, and the list's own
            // element should not change through a read.
            CustomStyle copy = *list->GetElement(rec);
            QString* aging[] = {&copy.currentTitle, &copy.due130Title, &copy.due3160Title, &copy.due6190Title,
                                &copy.dueOver90Title};
            for (size_t k = 0; k < std::size(aging); ++k)
                *aging[k] = GetIndNSString(kStyleTitles, uint16_t(kFirstAgingTitle + k));
            m_CustomStyleToStyle(copy);
        }
        read = true;
    } else if (fallback) {
        m_GetDefaults();
        read = true;
    }
    mLoaded = read;
    return read;
}

bool FormStyle::m_Write(const QString& name) {
    CustomStyle record;
    m_StyleToCustomStyle(record, name);
    // A positive record number is the sign of success.
    return CustomStyleRemember(record).recNum > 0;
}

// Returns true when there is nothing to do as well as after a successful write. The class flags
// are stored through the mapping, which applies just when mCustomizable is 1, so other styles
// leave early.
bool FormStyle::m_TurnOffClasses() {
    if (mCustomizable != 1)
        return true;
    const QString name = m_GetStyleName();
    if (name.isEmpty()) {
        TF_ERROR(kStyleNameErr, mStyleType, 0);
        return false;
    }
    // The fallback means a style that was never stored is judged by its defaults. It is written
    // only if the class field turns out to be on, which avoids creating a record needlessly.
    m_Read(name, true);
    StyleFieldRecord& c = field(StyleField::kClass);
    if (!c.print && !c.screen)
        return true;
    c.print = c.screen = 0;
    return m_Write(name);
}

// Answers whether the custom field is on for print or screen, and on the way stores newLabel as
// its title if that differs. An empty newLabel makes it a plain query. With reuse set, fields that
// are already loaded are not read again, so they should belong to the style being asked about.
bool FormStyle::m_CustomFieldInUse(int16_t listId, int entry, int nameType, const QString& styleName,
                                   const QString& newLabel, bool reuse) {
    const QString name = styleName.isEmpty() ? m_GetStyleName() : styleName;
    if (name.isEmpty()) {
        TF_ERROR(kStyleNameErr, mStyleType, 0);
        return false;
    }
    if (!(mStyleRead && reuse))
        m_Read(name, true);
    int index = -1;
    if (listId == kItemsListID || entry >= kItemEntryBase) {
        // Item fields arrive either with the item list's id or as an entry offset by
        // kItemEntryBase; both forms are reduced to the bare definition number. The search then
        // looks for the slot showing that definition.
        const int c = entry >= kItemEntryBase ? entry - kItemEntryBase : entry;
        for (int slot = 0; slot < mItemCustomCount && index < 0; ++slot)
            if (itemSlotField(slot) == c)
                index = mFirstItemCustom + slot;
    } else {
        const int own = m_GetNameTypeUsed() + 1;
        // A positive nameType restricts the question to forms using that kind of name; 0 or less
        // matches any form.
        if (nameType > 0 && nameType != own)
            return false;
        for (int slot = 0; slot < mHeaderCustomCount && index < 0; ++slot)
            if (headerSlotField(slot) == entry)
                index = mFirstHeaderCustom + slot;
    }
    if (index < 0 || mEdit.fields.empty())
        return false;
    StyleFieldRecord& f = field(index);
    if (!newLabel.isEmpty() && newLabel != f.title) {
        f.title = newLabel;
        m_Write(name);
    }
    return f.screen != 0 || f.print != 0;
}

// ---- Column rules ---------------------------------------------------------------------------------------

int FormStyle::m_FindDuplicateOrders(const StyleEdit& edit) const {
    if (!mHasColumnSettings)
        return -1;
    std::map<int16_t, int> seen;
    for (int i = mFirstColumn; i <= mLastColumn; ++i) {
        const StyleFieldRecord& f = edit.fields[size_t(i)];
        if (!f.screen && !f.print)
            continue;
        if (!seen.emplace(f.order, i).second)
            return i;
    }
    return -1;
}

// Renumbers the used columns from 1 while keeping their sequence: orders 2, 5 and 9 become 1, 2
// and 3. Unused columns keep the order they have.
void FormStyle::m_CollapseOrders(StyleEdit& edit) const {
    if (!mHasColumnSettings)
        return;
    std::vector<int> used;
    for (int i = mFirstColumn; i <= mLastColumn; ++i)
        if (edit.fields[size_t(i)].screen || edit.fields[size_t(i)].print)
            used.push_back(i);
    // Equal orders keep field order.
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) {
        return edit.fields[size_t(a)].order < edit.fields[size_t(b)].order;
    });
    int16_t next = 1;
    for (int i : used)
        edit.fields[size_t(i)].order = next++;
}

// Brings the dialog's controls in line with a column's flags. Where print depends on screen,
// switching screen off also clears print in the edit, so this can change data and not just
// appearance.
void FormStyle::m_SynchronizeCheckBoxes(StyleEditDialog* dialog, StyleEdit& edit, int i) const {
    if (!mHasColumnSettings || !isColumn(i) || !dialog)
        return;
    StyleFieldRecord& f = edit.fields[size_t(i)];
    const StyleResourceEntry& e = entry(i);
    if (f.printNeedsScreen) {
        if (!f.screen) {
            f.print = 0;
            dialog->highlight(e.printBox(), false);
            dialog->enable(e.printBox(), false);
            dialog->enable(e.orderField(), false);
        } else {
            dialog->enable(e.printBox(), true);
            dialog->enable(e.orderField(), true);
        }
    } else {
        dialog->enable(e.orderField(), f.screen || f.print);
    }
    // Stays last because it reads the print flag, which the branch above may have cleared.
    dialog->enable(e.widthField(), f.print != 0);
}

// Repairs one column after its flags, order or width changed, then makes sure the last column
// still comes last. It also works without a dialog: the values are corrected and the refreshes
// skipped.
void FormStyle::m_OrderAndWidthAdjust(StyleEditDialog* dialog, StyleEdit& edit, int i, bool quiet) const {
    if (!mHasColumnSettings || !isColumn(i))
        return;
    StyleFieldRecord& f = edit.fields[size_t(i)];
    const StyleResourceEntry& e = entry(i);
    const auto refresh = [&](int16_t object) {
        if (dialog)
            dialog->refresh(object);
    };
    // An unprinted column has no width, and one that is also off screen has no order. A printed
    // column must have a positive width: zero becomes the default, or 15 if the table gives none,
    // and a negative value loses its sign.
    if (!f.print) {
        f.width = zeroQty();
        refresh(e.widthField());
        if (!f.screen) {
            f.order = 0;
            refresh(e.orderField());
        }
    } else if (IsZero(f.width)) {
        f.width = quantityOf(e.defaultWidth() != 0 ? e.defaultWidth() : 15);
        refresh(e.widthField());
    } else if (f.width.IsNegative()) {
        f.width.SetPositive();
        refresh(e.widthField());
    }
    StyleFieldRecord& last = edit.fields[size_t(mLastColumn)];
    // A newly used column takes the last column's place, and the code below moves the last one
    // along. With orders 1 to 4 in use and the last column at 5, the new column gets 5 and the
    // last becomes 6.
    if ((f.screen || f.print) && f.order == 0) {
        f.order = last.order;
        refresh(e.orderField());
    } else if (f.order < 0) {
        f.order = int16_t(-f.order);
        refresh(e.orderField());
    }
    int16_t highest = 0;
    // The scan leaves out the last column, since its order is compared with the highest of the
    // others. An unused last column is also pushed past them, so it can hold an order above 0.
    for (int k = mFirstColumn; k < mLastColumn; ++k) {
        const StyleFieldRecord& c = edit.fields[size_t(k)];
        if (c.screen || c.print)
            highest = std::max(highest, c.order);
    }
    if (highest >= last.order) {
        const bool differs = last.order != field(mLastColumn).order || highest + 1 != last.order;
        last.order = int16_t(highest + 1);
        if (differs)
            refresh(entry(mLastColumn).orderField());
    }
    if (!quiet)
        m_UpdateColumnWidthPercentages(dialog, edit);
}

// Each share is rounded separately, so the shown figures need not add up to 100: three printed
// columns of width 15 each show 33%.
void FormStyle::m_UpdateColumnWidthPercentages(StyleEditDialog* dialog, const StyleEdit& edit) const {
    if (!dialog || !mHasColumnSettings)
        return;
    double sum = 0;
    for (int i = mFirstColumn; i <= mLastColumn; ++i)
        if (edit.fields[size_t(i)].print)
            sum += Bal2Double(edit.fields[size_t(i)].width);
    for (int i = mFirstColumn; i <= mLastColumn; ++i) {
        const StyleFieldRecord& f = edit.fields[size_t(i)];
        const double w = f.print ? Bal2Double(f.width) : 0;
        // Testing the sum here also prevents a division by zero when no printed column has a
        // width.
        const bool none = !f.print || IsZero(f.width) || sum <= 0;
        const QString text = none ? QStringLiteral(" 0%") : QStringLiteral("%1%").arg(qRound(w * 100 / sum));
        dialog->setText(entry(i).percentText(), text);
    }
}

// ---- Registry -------------------------------------------------------------------------------------------

namespace {

// Being local to the function, the map is created on first use, so registration works even from
// static initialisers in other source files.
std::map<int16_t, StyleFactory>& factories() {
    static std::map<int16_t, StyleFactory> f;
    return f;
}

} // namespace

// Registering a kind again replaces its earlier factory.
void StyleProcRegister(StyleFactory factory, int16_t kind) {
    factories()[kind] = factory;
}

// Gives null for a kind without a factory. The caller owns the result and hands it back through
// StyleDelete.
FormStyle* StyleNew(int16_t kind) {
    const auto it = factories().find(kind);
    return it != factories().end() && it->second ? it->second() : nullptr;
}

// Expects the kind that was given to StyleNew. With an unregistered kind the object is not
// deleted.
void StyleDelete(FormStyle* style, int16_t kind) {
    if (style && factories().contains(kind))
        delete style;
}

namespace {

// The kinds of the stored styles, each once.
std::vector<int16_t> storedKinds() {
    std::vector<int16_t> kinds;
    CustomStylesEdList* list = gpCustomStyleList();
    if (!list)
        return kinds;
    // Records are numbered from 1, and deleted ones stay in the list, so they have to be skipped.
    for (int16_t rec = 1; rec <= list->count; ++rec) {
        const CustomStyle* s = list->GetElement(rec);
        if (s && !s->GetDeleted() && std::find(kinds.begin(), kinds.end(), s->styleView) == kinds.end())
            kinds.push_back(s->styleView);
    }
    return kinds;
}

} // namespace

// Applies m_CustomFieldInUse to each stored style of a registered kind and reports whether any
// uses the field. A new label is written to the styles along the way.
bool StyleFieldOnAnyForm(int16_t listId, int entry, int nameType, const QString& newLabel) {
    CustomStylesEdList* list = gpCustomStyleList();
    if (!list)
        return false;
    // Each stored style by its own name and kind.
    std::vector<std::pair<QString, int16_t>> styles;
    for (int16_t rec = 1; rec <= list->count; ++rec) {
        const CustomStyle* s = list->GetElement(rec);
        if (s && !s->GetDeleted())
            styles.emplace_back(s->name, s->styleView);
    }
    bool used = false;
    for (const auto& [name, kind] : styles) {
        FormStyle* style = StyleNew(kind);
        if (!style)
            continue;
        // The call stands before the || on purpose: the other way round, the first hit would skip
        // the remaining styles and their titles would not be renamed.
        used = style->m_CustomFieldInUse(listId, entry, nameType, name, newLabel, false) || used;
        StyleDelete(style, kind);
    }
    return used;
}

// One object per kind is enough, as m_TurnOffClasses works on the kind's own style name and not on
// each stored style. Kinds without a factory are passed over and do not count as failures.
bool StyleTurnOffClassesEverywhere() {
    bool ok = true;
    for (int16_t kind : storedKinds()) {
        FormStyle* style = StyleNew(kind);
        if (!style)
            continue;
        // Calling first and combining afterwards lets the remaining kinds be handled even after
        // one has failed.
        ok = style->m_TurnOffClasses() && ok;
        StyleDelete(style, kind);
    }
    return ok;
}
