/*
 * Holds the constant description of each field type and serves it from one static table.
 * FormMgrInit copies kRows into slots indexed by type and measures three character widths; until
 * it has run, GetFieldInfo reports an error and the widths are zero. The look-ups hand out raw
 * pointers and references into that table, so it stays the owner. FOColorAnswer is independent of
 * the table and turns an object's colour setting into a colour id.
 */
#include "forms/FieldInfo.h"

#include "core/base/ErrorHandler.h"
#include "forms/FormObj.h"
#include "printing/engine/DrawingObjects.h"

#include <QFontMetricsF>

#include <cmath>
#include <vector>

namespace {

// One table line in compact form. The members follow the parameter order of FieldInfo::fieldInfo,
// and kRows fills them by position, so a member added or moved here has to move in each row and in
// the call in FormMgrInit as well.
struct Row {
    int16_t type, defaultSize, editBuffer;
    // Written as 0 and 1 in the rows; brace initialisation accepts them as bool because they are
    // constants that fit.
    bool border, selectable, standard;
    int16_t just;
    uint8_t charWidth;
    int32_t dataSize;
    int16_t dataKind, listID;
    uint8_t listView;
};

// Every row whose slot is filled; the slots 0, 20, 25 and 75 stay empty.
constexpr Row kRows[] = {
    {1, 0, 10, 0, 0, 1, 0, 0, -1, 1, 0, 0},    {2, 0, 10, 1, 1, 1, 0, 0, -1, 1, 0, 0},
    {3, 3, 3, 1, 1, 1, 0, 0, 2, 7, 0, 0},      {4, 200, 200, 1, 0, 1, 0, 0, 1, 8, 0, 0},
    {5, 41, 41, 1, 1, 1, 0, 0, 2, 7, 1, 0},    {6, 41, 41, 1, 1, 1, 0, 0, 2, 7, 2, 0},
    {7, 10, 10, 1, 1, 1, 0, 0, 2, 3, 0, 0},    {8, 15, 15, 1, 1, 1, 0, 0, 8, 10, 0, 0},
    {9, 0, 10, 1, 1, 1, 0, 0, 30, 10, 0, 0},   {10, 15, 22, 1, 1, 1, 0, 0, 4, 5, 0, 0},
    {11, 15, 22, 1, 1, 1, 3, 2, 6, 2, 0, 0},   {12, 22, 22, 0, 0, 1, 2, 2, 6, 2, 0, 0},
    {13, 41, 41, 0, 0, 1, 0, 0, 2, 7, 1, 0},   {14, 3, 3, 0, 0, 1, 0, 0, 2, 7, 0, 0},
    {15, 41, 41, 0, 0, 1, 0, 0, 2, 7, 2, 0},   {16, 31, 31, 1, 1, 1, 0, 0, 2, 7, 3, 0},
    {17, 31, 31, 1, 1, 1, 0, 0, 2, 7, 4, 0},   {18, 22, 22, 1, 1, 1, 2, 2, 6, 2, 0, 0},
    {19, 22, 22, 0, 0, 1, 2, 2, 6, 2, 0, 0},   {21, 10, 10, 0, 0, 1, 0, 0, 2, 3, 0, 0},
    {22, 31, 31, 1, 1, 1, 0, 0, 2, 7, 6, 0},   {23, 15, 15, 1, 1, 1, 0, 0, 2, 7, 7, 0},
    {24, 31, 31, 1, 1, 1, 0, 0, 2, 7, 8, 0},   {26, 101, 101, 1, 1, 1, 0, 0, 2, 7, 10, 0},
    {27, 0, 0, 0, 0, 0, 0, 1, 1, 9, 0, 0},     {28, 31, 31, 1, 1, 1, 0, 0, 2, 7, 11, 0},
    {29, 41, 41, 1, 1, 1, 0, 0, 2, 7, 2, 1},   {30, 41, 41, 1, 1, 1, 0, 0, 2, 7, 1, 2},
    {31, 41, 41, 1, 1, 1, 0, 0, 2, 7, 1, 1},   {32, 3, 3, 1, 1, 1, 0, 0, 2, 7, 12, 0},
    {33, 1, 1, 1, 1, 1, 0, 0, 1, 10, 0, 0},    {34, 41, 41, 1, 1, 1, 0, 0, 2, 7, 2, 2},
    {35, 31, 31, 1, 1, 1, 0, 0, 2, 7, 3, 5},   {36, 31, 31, 1, 1, 1, 0, 0, 2, 7, 9, 0},
    {37, 0, 0, 1, 1, 1, 0, 0, 2, 7, 0, 0},     {38, 41, 41, 1, 1, 1, 0, 0, 2, 7, 1, 7},
    {39, 41, 41, 1, 1, 1, 0, 0, 2, 7, 1, 6},   {40, 41, 41, 1, 0, 1, 0, 0, 2, 7, 2, 2},
    {41, 21, 21, 1, 1, 1, 0, 0, -1, 1, 0, 0},  {42, 15, 15, 1, 1, 1, 0, 0, -1, 1, 0, 0},
    {43, 41, 41, 0, 0, 1, 0, 0, 2, 7, 2, 0},   {44, 11, 11, 1, 1, 1, 0, 0, 12, 1, 0, 0},
    {45, 200, 200, 1, 0, 1, 0, 0, 2, 7, 0, 0}, {46, 200, 200, 1, 0, 1, 0, 0, 4, 5, 0, 0},
    {47, 10, 10, 1, 1, 1, 0, 0, -1, 1, 0, 0},  {48, 41, 41, 1, 1, 1, 0, 0, 2, 7, 1, 18},
    {49, 41, 41, 1, 0, 1, 0, 0, 2, 7, 2, 1},   {50, 11, 11, 1, 0, 1, 0, 0, 12, 1, 0, 0},
    {51, 31, 31, 1, 0, 1, 0, 0, 2, 7, 11, 0},  {52, 41, 41, 1, 1, 1, 0, 0, 2, 7, 1, 20},
    {53, 0, 10, 1, 1, 1, 0, 0, -1, 1, 0, 0},   {54, 0, 10, 1, 1, 1, 0, 0, -1, 1, 0, 0},
    {55, 0, 10, 1, 1, 1, 0, 0, -1, 1, 0, 0},   {56, 31, 31, 1, 0, 1, 0, 0, 2, 7, 3, 0},
    {57, 0, 10, 1, 1, 1, 0, 0, 30, 10, 0, 0},  {58, 31, 31, 1, 0, 1, 0, 0, 2, 7, 6, 0},
    {59, 15, 15, 1, 0, 1, 0, 0, 4, 5, 0, 0},   {60, 31, 31, 1, 1, 1, 0, 0, 2, 7, 3, 2},
    {61, 31, 31, 1, 1, 1, 0, 0, 2, 7, 3, 14},  {62, 31, 31, 1, 1, 1, 0, 0, 2, 7, 3, 15},
    {63, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0},     {64, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0},
    {65, 15, 22, 1, 1, 1, 3, 2, 6, 2, 0, 0},   {66, 15, 22, 1, 1, 1, 3, 2, 6, 2, 0, 0},
    {67, 15, 22, 1, 1, 1, 3, 2, 6, 2, 0, 0},   {68, 15, 22, 1, 1, 1, 3, 2, 6, 2, 0, 0},
    {69, 31, 31, 1, 1, 1, 0, 0, 2, 7, 18, 0},  {70, 31, 31, 1, 0, 1, 0, 0, 2, 7, 18, 0},
    {71, 15, 22, 1, 1, 1, 3, 2, 6, 2, 0, 0},   {72, 15, 22, 0, 0, 1, 3, 2, 6, 2, 0, 0},
    {73, 41, 41, 1, 1, 1, 0, 0, 2, 7, 0, 0},   {74, 0, 0, 0, 0, 1, 0, 0, 2, 7, 0, 0},
    {76, 41, 41, 1, 1, 1, 0, 0, 2, 7, 1, 8},   {77, 0, 10, 1, 1, 1, 0, 0, -1, 1, 0, 0},
    {78, 0, 10, 1, 1, 1, 0, 0, 30, 10, 0, 0},  {79, 0, 10, 1, 1, 1, 0, 0, -1, 1, 0, 0},
    {80, 11, 11, 1, 1, 1, 0, 0, 12, 1, 0, 0},  {81, 0, 10, 1, 1, 1, 0, 0, 30, 10, 0, 0},
    {82, 15, 22, 1, 1, 1, 3, 2, 4, 10, 0, 0},  {83, 22, 22, 0, 0, 1, 2, 2, 4, 10, 0, 0},
    {84, 22, 22, 1, 1, 1, 2, 2, 4, 10, 0, 0},  {85, 22, 22, 0, 0, 1, 2, 2, 4, 10, 0, 0},
    {86, 10, 10, 1, 1, 1, 0, 0, 4, 3, 0, 0},   {87, 10, 10, 0, 0, 1, 0, 0, 4, 3, 0, 0},
    {88, 0, 10, 0, 0, 1, 0, 0, -1, 1, 0, 0},   {89, 0, 10, 1, 1, 1, 0, 1, -1, 1, 0, 0},
    {90, 15, 22, 0, 0, 1, 3, 2, 4, 2, 0, 0},   {91, 10, 10, 1, 1, 1, 0, 0, 4, 3, 0, 0},
    {92, 10, 10, 0, 0, 1, 0, 0, 4, 3, 0, 0},   {93, 11, 11, 1, 0, 1, 0, 0, -1, 1, 0, 0},
    {94, 31, 31, 1, 1, 1, 0, 0, 2, 7, 20, 0},
};
// Slots 0 to 94 less the four empty ones make 95 - 4 = 91 rows. The count catches a forgotten row
// but not two rows with the same type, where the later one would replace the earlier.
static_assert(std::size(kRows) == kFieldTypeCount - 4);

struct Tables {
    std::vector<std::shared_ptr<const FieldInfo>> fieldInfo; // 94 slots, empty ones null
    std::array<int16_t, 3> charWidths{};
};

// A function-local static is built at its first use, so the table can be asked for from other
// start-up code without depending on the order of global objects.
Tables& tables() {
    static Tables t;
    return t;
}

// Cuts the fraction off instead of rounding: an advance of 7.9 becomes 7.
int16_t measure(const QFontMetricsF& metrics, QChar c) {
    return static_cast<int16_t>(std::trunc(metrics.horizontalAdvance(QString(c))));
}

} // namespace

std::shared_ptr<const FieldInfo> FieldInfo::fieldInfo(int16_t type, int16_t defaultSize,
                                                      int16_t editBufferSize, bool hasBorder, bool selectable,
                                                      bool standardDisplay, int16_t just, uint8_t charWidth,
                                                      int32_t dataSize, int16_t dataSizeType,
                                                      int16_t edListID, uint8_t listView) {
    return std::make_shared<const FieldInfo>(FieldInfo{type, defaultSize, editBufferSize, hasBorder,
                                                       selectable, standardDisplay, just, charWidth, dataSize,
                                                       dataSizeType, edListID, listView});
}

void FormMgrInit() {
    Tables& t = tables();
    // Resets each slot to null before filling, so a second call leaves no stale entry. It also
    // drops the old entries, and pointers obtained earlier from GetFieldInfo no longer point to
    // anything.
    t.fieldInfo.assign(kFieldTypeCount, nullptr);
    for (const Row& r : kRows)
        t.fieldInfo[r.type] =
            FieldInfo::fieldInfo(r.type, r.defaultSize, r.editBuffer, r.border, r.selectable, r.standard,
                                 r.just, r.charWidth, r.dataSize, r.dataKind, r.listID, r.listView);
    // Needs the drawing layer's fonts. When the small system font has no font behind its id, the
    // user font is measured instead.
    const QFontMetricsF metrics(CQ_fontWithPeloraID(CQ_GetSmallSystemFont()).value_or(DrawingUserFont()));
    // The order is what the charWidth column indexes: 0 is "d", 1 is "W", 2 is "0". Type 11 has
    // charWidth 2 and is sized by digits, type 27 has 1 and is sized by "W".
    t.charWidths = {measure(metrics, u'd'), measure(metrics, u'W'), measure(metrics, u'0')};
}

const FieldInfo* GetFieldInfo(int16_t type) {
    const Tables& t = tables();
    // The empty vector covers a call before FormMgrInit, which is reported like a bad type. Type
    // 94 is the last one accepted, since kFieldTypeCount is 95. An empty slot such as 20 passes
    // this test and returns nullptr without an error.
    if (type < 0 || type >= kFieldTypeCount || t.fieldInfo.empty()) {
        TF_ERROR(kFormLookupError, type, 1);
        return nullptr;
    }
    return t.fieldInfo[type].get();
}

// Returns a reference into the static table, so a caller that keeps it sees new widths after a
// rebuild.
const std::array<int16_t, 3>& GetFieldCharWidths() {
    return tables().charWidths;
}

// Indexed by the state: 0 and 3 both show a space, 1 shows "*" and 2 shows "X".
const char* GetClearStates() {
    return " *X ";
}

int16_t FOColorAnswer(const FOColor& color, FormColorWhich which, int16_t* colorID) {
    // Callers may pass no colorID when the answer alone interests them.
    auto put = [colorID](int16_t id) {
        if (colorID)
            *colorID = id;
    };
    // The text colour is 7 unless the object has its own colours. An unknown use leaves *colorID
    // untouched but still answers 1, so callers set a start value first.
    if (which == FormColorWhich::Text) {
        if (color.use >= 0 && color.use <= 2)
            put(7);
        else if (color.use == 3)
            put(color.fgID);
        return 1;
    }
    switch (color.use) {
    case 0:
        put(6);
        // The one case that answers 0: a form-default object asked about erasing. The id 6 is
        // written even then, so the return value, not the id, tells the cases apart.
        return which == FormColorWhich::Erase ? 0 : 1;
    case 1:
        put(3);
        return 1;
    case 2: {
        // The colour of no background object reads as 0.
        const std::shared_ptr<FormObj> background = color.hBkgndObj.lock();
        // The reference is weak because the background object may be gone. Its stored bkID is
        // taken as it stands, whatever its own use says; the look-up does not follow on to a
        // further background.
        put(background ? background->color().bkID : 0);
        return 1;
    }
    case 3:
        put(color.bkID);
        return 1;
    default:
        return 1;
    }
}
