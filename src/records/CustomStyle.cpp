/*
 * Turns the fields and columns of a form template into a style's visibility bits, titles and
 * column orders, and compares two styles. Two tables map template tags to pointers to members of
 * CustomStyle, so the setters need no branch per tag. SetVisibleScreenFieldsAndLabels handles the
 * header fields; SetVisibleScreenColumnsAndLabels first sets the bits of the line columns, then
 * counts them and hands out order numbers from that count downwards. The tables, the counting
 * masks and the comparison lists have to agree, so a new column touches several of them.
 */
#include "records/CustomStyle.h"

#include <algorithm>
#include <bit>

TemplateField TemplateField::fromVariantMap(const QVariantMap& map) {
    TemplateField field;
    field.tag = map.value(QStringLiteral("FieldTag")).toString();
    field.label = map.value(QStringLiteral("FieldLabel")).toString();
    bool ok = false;
    const int position = map.value(QStringLiteral("OneBasedColumnPositionIndex")).toInt(&ok);
    // A missing or non-numeric index becomes -1, which SetVisibleScreenColumnsAndLabels takes as a
    // column without a place of its own.
    field.position = ok ? position : -1;
    return field;
}

namespace {

using Word = uint32_t CustomStyle::*;
using Title = QString CustomStyle::*;
using Order = int16_t CustomStyle::*;

// A header field: its word and bit, and the title that takes its label (a box field when boxIndex >= 0).
struct HeaderFieldRow {
    // The pointer is kept, not the text, so a row needs a string that lives as long as the table,
    // such as a literal.
    const char* tag;
    Word word;
    int bit;
    // Null in the box rows, whose label goes to boxFields, so boxIndex has to be tested before
    // this is used.
    Title title;
    int boxIndex = -1;
};

// Built on the first call and then shared. Some tags are two names for one field: terms and
// payMethod share bit 2 and termsTitle, so if both come in, the later field's label stays. The
// numbers in tags and titles differ: other3 fills other1Title, while the columns other1 and other2
// fill other2Title and other3Title.
const std::vector<HeaderFieldRow>& headerFields() {
    static const std::vector<HeaderFieldRow> rows = [] {
        std::vector<HeaderFieldRow> r = {
            {"date", &CustomStyle::screenBits, 0, &CustomStyle::dateTitle},
            {"invNum", &CustomStyle::screenBits, 1, &CustomStyle::invNumTitle},
            {"terms", &CustomStyle::screenBits, 2, &CustomStyle::termsTitle},
            {"payMethod", &CustomStyle::screenBits, 2, &CustomStyle::termsTitle},
            {"dueDate", &CustomStyle::screenBits, 3, &CustomStyle::dueDateTitle},
            {"billTo", &CustomStyle::screenBits, 4, &CustomStyle::billToTitle},
            {"soldTo", &CustomStyle::screenBits, 4, &CustomStyle::billToTitle},
            {"shipTo", &CustomStyle::screenBits, 5, &CustomStyle::shipToTitle},
            {"poNum", &CustomStyle::screenBits, 6, &CustomStyle::poNumTitle},
            {"checkNo", &CustomStyle::screenBits, 6, &CustomStyle::poNumTitle},
            {"other3", &CustomStyle::screenBits, 7, &CustomStyle::other1Title},
            {"rep", &CustomStyle::screenBits, 16, &CustomStyle::repTitle},
            {"fob", &CustomStyle::screenBits, 17, &CustomStyle::fobTitle},
            {"shipDate", &CustomStyle::screenBits, 18, &CustomStyle::shipDateTitle},
            {"shipVia", &CustomStyle::screenBits, 19, &CustomStyle::shipViaTitle},
            {"title", &CustomStyle::screenBits, 20, &CustomStyle::title},
            {"customerMsg", &CustomStyle::screenBits, 21, &CustomStyle::customerMsgTitle},
            {"total", &CustomStyle::screenBits, 22, &CustomStyle::totalTitle},
            {"job", &CustomStyle::screenBits, 23, &CustomStyle::jobTitle},
            {"custPhone", &CustomStyle::custInfoScreenBits, 6, &CustomStyle::custInfoPhoneTitle},
            {"custFax", &CustomStyle::custInfoScreenBits, 5, &CustomStyle::custInfoFaxTitle},
            {"custAltPhone", &CustomStyle::custInfoScreenBits, 4, &CustomStyle::custInfoAltPhoneTitle},
            {"custContact", &CustomStyle::custInfoScreenBits, 3, &CustomStyle::custInfoContactTitle},
            {"custAltContact", &CustomStyle::custInfoScreenBits, 2, &CustomStyle::custInfoAltContactTitle},
            {"custEmail", &CustomStyle::custInfoScreenBits, 1, &CustomStyle::custInfoEmailTitle},
            {"custCcEmail", &CustomStyle::custInfoScreenBits, 0, &CustomStyle::custInfoCcEmailTitle},
        };
        static const char* const kBoxTags[15] = {"boxField1",  "boxField2",  "boxField3",  "boxField4",
                                                 "boxField5",  "boxField6",  "boxField7",  "boxField8",
                                                 "boxField9",  "boxField10", "boxField11", "boxField12",
                                                 "boxField13", "boxField14", "boxField15"};
        for (int i = 0; i < 15; ++i) {
            // boxField1 takes bit 0 and boxField15 bit 14. The tab fields use the same word from
            // bit 15 on, so the two runs must not grow into each other.
            r.push_back({kBoxTags[i], &CustomStyle::custFieldScreenBits, i, nullptr, i});
        }
        return r;
    }();
    return rows;
}

// A line column: its word and bit, its title (none for tab fields and progress columns) and its order
// field (a tab-field order when tabIndex >= 0). Rows from the first tab field on match by prefix when
// columns are ordered.
struct ColumnRow {
    const char* tag;
    Word word;
    int bit;
    Title title;
    // Null in the tab rows, whose order goes to custFieldOrders; tabIndex tells which of the two
    // to write.
    Order order;
    int tabIndex = -1;
    bool prefixOrder = false;
};

// clas and class are one column, sharing bit 24, title and order. A bit used here must also be in
// the masks of CountVisibleColumns, or the numbering starts too low for the columns shown.
const std::vector<ColumnRow>& columnRows() {
    static const std::vector<ColumnRow> rows = [] {
        std::vector<ColumnRow> r = {
            {"item", &CustomStyle::screenBits, 8, &CustomStyle::itemTitle, &CustomStyle::itemOrder},
            {"desc", &CustomStyle::screenBits, 9, &CustomStyle::descTitle, &CustomStyle::descOrder},
            {"qty", &CustomStyle::screenBits, 10, &CustomStyle::qtyTitle, &CustomStyle::qtyOrder},
            {"rate", &CustomStyle::screenBits, 11, &CustomStyle::rateTitle, &CustomStyle::rateOrder},
            {"amount", &CustomStyle::screenBits, 12, &CustomStyle::amountTitle, &CustomStyle::amountOrder},
            {"serviceDate", &CustomStyle::screenBits, 13, &CustomStyle::serviceDateTitle,
             &CustomStyle::serviceDateOrder},
            {"other1", &CustomStyle::screenBits, 14, &CustomStyle::other2Title, &CustomStyle::other2Order},
            {"other2", &CustomStyle::screenBits, 15, &CustomStyle::other3Title, &CustomStyle::other3Order},
            {"clas", &CustomStyle::screenBits, 24, &CustomStyle::clas, &CustomStyle::classOrder},
            {"class", &CustomStyle::screenBits, 24, &CustomStyle::clas, &CustomStyle::classOrder},
            {"estItemTotal", &CustomStyle::screenBits2, 6, &CustomStyle::estItemTotalTitle,
             &CustomStyle::estItemTotalOrder},
            {"estMarkup", &CustomStyle::screenBits2, 7, &CustomStyle::estMarkupTitle,
             &CustomStyle::estMarkupOrder},
        };
        static const char* const kTabTags[5] = {"tabField1", "tabField2", "tabField3", "tabField4",
                                                "tabField5"};
        for (int i = 0; i < 5; ++i) {
            // tabField1 takes bit 15 and tabField5 bit 19, which is the run that mask 0x000F8000
            // counts.
            r.push_back({kTabTags[i], &CustomStyle::custFieldScreenBits, 15 + i, nullptr, nullptr, i, true});
        }
        // These rows carry no title, so a label given for a progress column is dropped and the
        // style's own title stays.
        const std::vector<ColumnRow> progress = {
            {"estQuantity", &CustomStyle::progInvScreenBits, 0, nullptr, &CustomStyle::estQtyOrder, -1, true},
            {"estAmount", &CustomStyle::progInvScreenBits, 1, nullptr, &CustomStyle::estAmtOrder, -1, true},
            {"estRate", &CustomStyle::progInvScreenBits, 2, nullptr, &CustomStyle::estRateOrder, -1, true},
            {"prevRate", &CustomStyle::progInvScreenBits, 3, nullptr, &CustomStyle::prevRateOrder, -1, true},
            {"prevBilledAmount", &CustomStyle::progInvScreenBits, 4, nullptr, &CustomStyle::prevAmtOrder, -1,
             true},
            {"prevBilledQuantity", &CustomStyle::progInvScreenBits, 5, nullptr, &CustomStyle::prevQtyOrder,
             -1, true},
            {"prevPercent", &CustomStyle::progInvScreenBits, 6, nullptr, &CustomStyle::prevPercOrder, -1,
             true},
            {"currPerc", &CustomStyle::progInvScreenBits, 7, nullptr, &CustomStyle::currPercOrder, -1, true},
            {"totalPercent", &CustomStyle::progInvScreenBits, 8, nullptr, &CustomStyle::totPercOrder, -1,
             true},
        };
        r.insert(r.end(), progress.begin(), progress.end());
        return r;
    }();
    return rows;
}

// Decides which bit and title a tag sets. The whole tag has to match, so estRate2 finds nothing
// here although orderingColumn takes it for estRate.
const ColumnRow* exactColumn(const QString& tag) {
    for (const ColumnRow& row : columnRows()) {
        if (tag == QLatin1String(row.tag)) {
            return &row;
        }
    }
    return nullptr;
}

// Decides where an order number goes. No prefix in the table is the start of another, so the
// sequence of the prefix rows does not affect the result.
const ColumnRow* orderingColumn(const QString& tag) {
    for (const ColumnRow& row : columnRows()) {
        if (row.prefixOrder ? tag.startsWith(QLatin1String(row.tag)) : tag == QLatin1String(row.tag)) {
            return &row;
        }
    }
    return nullptr;
}

bool bitSet(uint32_t word, int bit) {
    return ((word >> bit) & 1) != 0;
}

} // namespace

int CustomStyle::CountVisibleColumns() const {
    // The masks select bits 8 to 15 and 24 of screenBits, 15 to 19 of custFieldScreenBits, 6 and 7
    // of screenBits2 and 0 to 8 of progInvScreenBits, which are the bits named in columnRows.
    // Header bits are left out. With item, qty and amount shown, bits 8, 10 and 12 give 3.
    return std::popcount(screenBits & 0x0100FF00u) + std::popcount(custFieldScreenBits & 0x000F8000u) +
           std::popcount(screenBits2 & 0x000000C0u) + std::popcount(progInvScreenBits & 0x000001FFu);
}

// Bits are added and never cleared: a field missing from the list keeps the bit and title it had.
// A tag that is not in the table has no effect.
void CustomStyle::SetVisibleScreenFieldsAndLabels(const std::vector<TemplateField>& fields) {
    for (const TemplateField& field : fields) {
        for (const HeaderFieldRow& row : headerFields()) {
            if (field.tag != QLatin1String(row.tag)) {
                continue;
            }
            this->*row.word |= 1u << row.bit;
            if (row.boxIndex >= 0) {
                boxFields[static_cast<size_t>(row.boxIndex)] = field.label;
            } else {
                this->*row.title = field.label;
            }
            break;
        }
    }
}

// Gives the first column the value of next, the second one less, and so on, writing each number
// both to the column and to the style. next is left at the first unused number, so a following
// call goes on from there. Callers therefore pass the column that should rank highest first. A tag
// that orderingColumn does not know uses up no number.
void CustomStyle::OrderColumnsDescending(const std::vector<TemplateField*>& columns, int& next) {
    for (TemplateField* column : columns) {
        const ColumnRow* row = orderingColumn(column->tag);
        if (row == nullptr) {
            continue;
        }
        column->position = next;
        if (row->tabIndex >= 0) {
            custFieldOrders[static_cast<size_t>(row->tabIndex)] = static_cast<int16_t>(next);
        } else {
            this->*row->order = static_cast<int16_t>(next);
        }
        --next;
    }
}

int CustomStyle::ArrayIndexOfFieldWithTag(const std::vector<TemplateField*>& fields, const QString& tag) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i]->tag == tag) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CustomStyle::ArrayIndexOfFieldWithTag(const std::vector<TemplateField>& fields, const QString& tag) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].tag == tag) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Sets the bits of all columns first, because the numbering starts from their count. Numbers then
// go downwards to amount, estMarkup and estItemTotal, to the columns without a position, and last
// to the placed ones. With qty at 1, desc at 2, rate at 3, and item and amount without a position,
// the count is 5: amount gets 5, item 4, rate 3, desc 2 and qty 1. The last part then moves item
// ahead of desc.
void CustomStyle::SetVisibleScreenColumnsAndLabels(std::vector<TemplateField>& columns) {
    for (const TemplateField& column : columns) {
        if (const ColumnRow* row = exactColumn(column.tag)) {
            this->*row->word |= 1u << row->bit;
            if (row->title != nullptr) {
                this->*row->title = column.label;
            }
        }
    }

    // Bits set before this call count too, since nothing here clears them.
    int next = CountVisibleColumns();
    // These three go by their bits, not by the list, so they keep the highest numbers whatever
    // position the template gives them.
    if (bitSet(screenBits, 12)) {
        amountOrder = static_cast<int16_t>(next--);
    }
    if (bitSet(screenBits2, 7)) {
        estMarkupOrder = static_cast<int16_t>(next--);
    }
    if (bitSet(screenBits2, 6)) {
        estItemTotalOrder = static_cast<int16_t>(next--);
    }

    // Both lists point into columns, which therefore must not be resized while they are in use;
    // positions written through them reach the caller's vector.
    std::vector<TemplateField*> unplaced;
    std::vector<TemplateField*> placed;
    bool itemUnplaced = false;
    for (TemplateField& column : columns) {
        if (column.tag == QLatin1String("amount") || column.tag == QLatin1String("estMarkup") ||
            column.tag == QLatin1String("estItemTotal")) {
            // Numbered above already; taking them again would use up numbers meant for other
            // columns.
            continue;
        }
        if (column.position == -1) {
            unplaced.push_back(&column);
            itemUnplaced = itemUnplaced || column.tag == QLatin1String("item");
        } else {
            placed.push_back(&column);
        }
    }
    // Going first puts the unplaced columns above the placed ones. With next at 4, the first of
    // two gets 4 and the second 3.
    OrderColumnsDescending(unplaced, next);
    // Highest first, as OrderColumnsDescending needs. Old positions may have gaps or repeats: 2, 5
    // and 9 turn into three adjacent numbers, and equal ones are taken in template sequence.
    std::stable_sort(placed.begin(), placed.end(), [](const TemplateField* a, const TemplateField* b) {
        return a->position > b->position;
    });
    OrderColumnsDescending(placed, next);

    // An item column that the template placed itself stays where it is.
    if (!bitSet(screenBits, 8) || !itemUnplaced) {
        return;
    }
    std::vector<TemplateField*> result = unplaced;
    result.insert(result.end(), placed.begin(), placed.end());
    if (result.empty()) {
        return;
    }
    // Ascending by the numbers just given, so that a smaller index means an earlier column in the
    // comparisons below.
    std::stable_sort(result.begin(), result.end(), [](const TemplateField* a, const TemplateField* b) {
        return a->position < b->position;
    });
    const int itemIdx = ArrayIndexOfFieldWithTag(result, QStringLiteral("item"));
    if (itemIdx < 0) {
        return;
    }
    // The lowest number in use, taken before the move so that the renumbering covers the same
    // range.
    const int base = result.front()->position;
    const bool descShown = bitSet(screenBits, 9);
    const bool rateShown = bitSet(screenBits, 11);
    int target = -1;
    if (descShown && rateShown) {
        // Picks whichever of the two comes first. If a bit is set but its column is not in this
        // list, the index is -1, which wins the comparison and leaves item where it is.
        target = std::min(ArrayIndexOfFieldWithTag(result, QStringLiteral("desc")),
                          ArrayIndexOfFieldWithTag(result, QStringLiteral("rate")));
    } else if (descShown) {
        target = ArrayIndexOfFieldWithTag(result, QStringLiteral("desc"));
    } else if (rateShown) {
        target = ArrayIndexOfFieldWithTag(result, QStringLiteral("rate"));
    }
    if (target < 0 || itemIdx <= target) {
        return;
    }
    // Swapping neighbours shifts the columns from target on up by one and keeps their sequence. In
    // the example at the head of the method, qty, desc, rate, item becomes qty, item, desc, rate.
    for (int i = itemIdx; i > target; --i) {
        std::swap(result[static_cast<size_t>(i)], result[static_cast<size_t>(i - 1)]);
    }
    for (size_t i = 0; i < result.size(); ++i) {
        result[i]->position = base + static_cast<int>(i);
    }
    std::stable_sort(result.begin(), result.end(), [](const TemplateField* a, const TemplateField* b) {
        return a->position > b->position;
    });
    // The style still holds the order numbers from before the move, so they are written again from
    // the highest down. In the example rate gets 4, desc 3, item 2 and qty 1, while amount keeps
    // 5.
    next = result.front()->position;
    OrderColumnsDescending(result, next);
}

// Works through lists of members, so a field added to CustomStyle counts only once it is in one of
// them or in the direct checks; until then, two styles that differ in it alone compare equal.
bool CustomStyle::operator==(const CustomStyle& o) const {
    static constexpr Order kOrders[] = {
        &CustomStyle::serviceDateOrder,
        &CustomStyle::itemOrder,
        &CustomStyle::descOrder,
        &CustomStyle::other2Order,
        &CustomStyle::qtyOrder,
        &CustomStyle::other3Order,
        &CustomStyle::rateOrder,
        &CustomStyle::amountOrder,
        &CustomStyle::estItemTotalOrder,
        &CustomStyle::estMarkupOrder,
        &CustomStyle::classOrder,
        &CustomStyle::estQtyOrder,
        &CustomStyle::estRateOrder,
        &CustomStyle::estAmtOrder,
        &CustomStyle::prevQtyOrder,
        &CustomStyle::prevRateOrder,
        &CustomStyle::prevAmtOrder,
        &CustomStyle::currPercOrder,
        &CustomStyle::prevPercOrder,
        &CustomStyle::totPercOrder,
        &CustomStyle::custInfoPhoneOrder,
        &CustomStyle::custInfoFaxOrder,
        &CustomStyle::custInfoAltPhoneOrder,
        &CustomStyle::custInfoContactOrder,
        &CustomStyle::custInfoAltContactOrder,
        &CustomStyle::custInfoEmailOrder,
        &CustomStyle::custInfoCcEmailOrder,
    };
    static constexpr TFBalTypeRef CustomStyle::*kWidths[] = {
        &CustomStyle::serviceDateWidth,
        &CustomStyle::itemWidth,
        &CustomStyle::descWidth,
        &CustomStyle::other2Width,
        &CustomStyle::qtyWidth,
        &CustomStyle::other3Width,
        &CustomStyle::rateWidth,
        &CustomStyle::amountWidth,
        &CustomStyle::estItemTotalWidth,
        &CustomStyle::estMarkupWidth,
        &CustomStyle::classWidth,
        &CustomStyle::estQtyWidth,
        &CustomStyle::estRateWidth,
        &CustomStyle::estAmtWidth,
        &CustomStyle::prevQtyWidth,
        &CustomStyle::prevRateWidth,
        &CustomStyle::prevAmtWidth,
        &CustomStyle::currPercWidth,
        &CustomStyle::prevPercWidth,
        &CustomStyle::totPercWidth,
        &CustomStyle::custInfoPhoneWidth,
        &CustomStyle::custInfoFaxWidth,
        &CustomStyle::custInfoAltPhoneWidth,
        &CustomStyle::custInfoContactWidth,
        &CustomStyle::custInfoAltContactWidth,
        &CustomStyle::custInfoEmailWidth,
        &CustomStyle::custInfoCcEmailWidth,
    };
    static constexpr Title kTitles[] = {
        &CustomStyle::name,
        &CustomStyle::dateTitle,
        &CustomStyle::invNumTitle,
        &CustomStyle::termsTitle,
        &CustomStyle::dueDateTitle,
        &CustomStyle::billToTitle,
        &CustomStyle::shipToTitle,
        &CustomStyle::poNumTitle,
        &CustomStyle::other1Title,
        &CustomStyle::itemTitle,
        &CustomStyle::descTitle,
        &CustomStyle::qtyTitle,
        &CustomStyle::rateTitle,
        &CustomStyle::amountTitle,
        &CustomStyle::serviceDateTitle,
        &CustomStyle::other2Title,
        &CustomStyle::other3Title,
        &CustomStyle::repTitle,
        &CustomStyle::fobTitle,
        &CustomStyle::shipViaTitle,
        &CustomStyle::shipDateTitle,
        &CustomStyle::title,
        &CustomStyle::customerMsgTitle,
        &CustomStyle::totalTitle,
        &CustomStyle::jobTitle,
        &CustomStyle::clas,
        &CustomStyle::estItemTotalTitle,
        &CustomStyle::estMarkupTitle,
        &CustomStyle::amountDueTitle,
        &CustomStyle::amountEncTitle,
        &CustomStyle::balanceTitle,
        &CustomStyle::amountDueFtrTitle,
        &CustomStyle::currentTitle,
        &CustomStyle::due130Title,
        &CustomStyle::due3160Title,
        &CustomStyle::due6190Title,
        &CustomStyle::dueOver90Title,
        &CustomStyle::estQtyTitle,
        &CustomStyle::estRateTitle,
        &CustomStyle::estAmtTitle,
        &CustomStyle::prevQtyTitle,
        &CustomStyle::prevRateTitle,
        &CustomStyle::prevAmtTitle,
        &CustomStyle::currPercTitle,
        &CustomStyle::prevPercTitle,
        &CustomStyle::totPercTitle,
        &CustomStyle::custInfoPhoneTitle,
        &CustomStyle::custInfoFaxTitle,
        &CustomStyle::custInfoAltPhoneTitle,
        &CustomStyle::custInfoContactTitle,
        &CustomStyle::custInfoAltContactTitle,
        &CustomStyle::custInfoEmailTitle,
        &CustomStyle::custInfoCcEmailTitle,
    };
    struct Bits {
        Word word;
        uint32_t mask;
    };
    static constexpr Bits kBits[] = {
        {&CustomStyle::printBits, 0x01FFFFFFu},       {&CustomStyle::screenBits, 0x01FFFFFFu},
        {&CustomStyle::printBits2, 0x3FFu},           {&CustomStyle::screenBits2, 0x3FFu},
        {&CustomStyle::custFieldPrintBits, 0xFFFFFu}, {&CustomStyle::custFieldScreenBits, 0xFFFFFu},
        {&CustomStyle::progInvPrintBits, 0x1FFu},     {&CustomStyle::progInvScreenBits, 0x1FFu},
        {&CustomStyle::custInfoPrintBits, 0x7Fu},     {&CustomStyle::custInfoScreenBits, 0x7Fu},
    };

    if (isHidden != o.isHidden || delCount != o.delCount || styleView != o.styleView ||
        timeStamp != o.timeStamp || deleted != o.deleted) {
        return false;
    }
    for (Order order : kOrders) {
        if (this->*order != o.*order) {
            return false;
        }
    }
    for (auto width : kWidths) {
        if (this->*width != o.*width) {
            return false;
        }
    }
    for (Title text : kTitles) {
        if (!SameText(this->*text, o.*text)) {
            return false;
        }
    }
    for (const Bits& b : kBits) {
        // The exclusive or leaves the bits that differ, and the mask drops those outside the
        // compared range: with mask 0x01FFFFFF, the words 0x02000001 and 0x00000001 count as
        // equal.
        if (((this->*b.word ^ o.*b.word) & b.mask) != 0) {
            return false;
        }
    }
    // The members with one value per custom field do not fit the pointer lists above, so they are
    // compared here as a whole.
    return custFieldOrders == o.custFieldOrders && custFieldWidths == o.custFieldWidths &&
           SameTexts(tabFields, o.tabFields) && SameTexts(boxFields, o.boxFields);
}
