#pragma once

// The register's column layouts and what sits in them. A frame is a row layout of one or two text lines
// of cells; a field dictionary says, cell by cell, which field of a transaction is shown there, whether it
// can be edited and which column title heads it; the field descriptors say how each field binds to the
// transaction. Frames, dictionaries and titles are registered once at start-up and live for the run;
// registers address them by their position in registration order. Main thread only.

#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int kRegMaxEntries = 32;
inline constexpr int kRegHdrSlots = 30; // header indexes 1 to 29; slot 0 stays empty
inline constexpr uint32_t kRegNoFrame = 0xffff;
inline constexpr int32_t kRegNoFieldDict = 0xffff;
// Location code of the register's internal errors.
inline constexpr int16_t kRegErrInternal = 315;
// String groups of the register's texts.
inline constexpr int16_t kRegStringGroup = 5200;
inline constexpr int16_t kRegMarkerGroup = 600;

// One cell of a frame definition.
struct RegFrameEntryDef {
    int16_t column = 0;  // found by RegObjGetFieldRect; 1 marks filler cells
    int16_t width = 0;   // points; 0 ends the definition
    int16_t line = 0;    // 0 first text line, 1 second
    int16_t stretch = 0; // 1: takes a share of the spare width of its line
    int16_t divider = 0; // 1: its right divider is drawn on every row, 0 only on the selected one
    int16_t amount = 0;  // 1 on amount and balance cells
};

struct RegFrameDef {
    int16_t lines = 1;
    // Ended by the first entry of width 0; one more slot than a frame holds, so a full table still ends.
    std::array<RegFrameEntryDef, kRegMaxEntries + 1> entries{};
};

struct RegFrameEntry {
    RegFrameEntryDef def;
    int16_t workWidth = 0;
    QRectF rect; // relative to the top-left corner of a row
    bool lastOfLine = false;
};

struct RegFrame {
    int16_t lines = 1;
    std::array<RegFrameEntry, kRegMaxEntries> entries{};
    uint16_t count = 0;
};

// One slot of a field dictionary; all zero is an empty cell.
struct RegFieldSlot {
    int16_t fieldID = 0;
    int16_t editable = 0;
    int16_t hdrIndex = 0;
};
struct RegFieldDictDef {
    std::array<RegFieldSlot, kRegMaxEntries> slots{};
    // The slots up to the last one in use.
    int usedSlots() const;
};

// Field identifiers of the register (also the object ids of its edit objects).
enum RegField : int16_t {
    kRegFieldDate = 1,
    kRegFieldNumber = 2,
    kRegFieldPayee = 3,
    kRegFieldAmountLeftA = 4,
    kRegFieldAmountLeftB = 5,
    kRegFieldAmountRightB = 6,
    kRegFieldAmountRightA = 7,
    kRegFieldCleared = 8,
    kRegFieldBalance = 9,
    kRegFieldAccount = 10,
    kRegFieldMemo = 11,
    kRegFieldType = 12,
    kRegFieldDueDate = 13,
    kRegFieldBalanceNegated = 14,
    kRegFieldOpenLeftA = 15,
    kRegFieldOpenLeftB = 16,
    kRegFieldOpenRightB = 17,
    kRegFieldOpenRightA = 18,
    kRegFieldNumberPlain = 19,
    kRegFieldNamePlain = 20,
    kRegFieldQuantity = 21,
    kRegFieldRate = 22,
    kRegFieldItem = 23,
    kRegFieldClass = 24,
    kRegFieldOwnAccount = 25,
    kRegFieldBilledDate = 26,
    kRegFieldAmountSigned = 27,
    kRegFieldAmountLikeLeftA = 28,
    kRegFieldAmountLikeRightA = 29,
    kRegFieldCount = 30
};

// Which record a field binds to.
enum class RegBinding : int8_t { None = 0, Header = 1, OwnLine = 2, OppositeLine = 3 };
// The record attribute a field binds to.
enum class RegAttr : int8_t {
    None,
    Date,
    Document,
    Name,
    Amount,
    Cleared,
    Accnt,
    Memo,
    DueDate,
    Quantity,
    UnitPrice,
    Item,
    Clas,
    BilledDate
};

// How a field's edit object is made.
struct RegFieldDesc {
    int16_t fieldType = 0; // the form engine's field type; 0 none
    RegAttr attr = RegAttr::None;
    int16_t maxChars = 0;
    int16_t just = 0; // 0 left, 1 centre, 2 or 3 right
    RegBinding binding = RegBinding::None;
    int32_t format = 0;
    // The attribute's stored name ("date", "document", ...); empty for none.
    QString attributeName() const;
};
// The descriptor of a field id 0 to 29; id 0 and any other id have none (all zero).
const RegFieldDesc& RegObjFieldDesc(int16_t fieldID);

// ---- The built-in tables
const std::vector<RegFrameDef>& RegBuiltInFrames();
const std::vector<RegFieldDictDef>& RegBuiltInFieldDicts();
// The message-group strings the header indexes 1 to 29 take, in order.
const std::array<int16_t, 29>& RegBuiltInHdrStrings();

// ---- The registries
// The new frame id; an internal error and kRegNoFrame for a null definition.
uint32_t RegObjAddFrame(const RegFrameDef* def);
// The new dictionary id (the definition is not copied and must live for the run).
int32_t RegObjAddFieldDict(const RegFieldDictDef* def);
// Appends the string of the register's group, under the next header index; an internal error and nothing
// stored past index 29. Answers the header index, 0 when nothing was stored.
int16_t RegObjAddHdrString(int16_t stringIndex);
// The registered frame, dictionary or title; nullptr or empty when there is none.
const RegFrame* RegFrameForID(uint32_t frameID);
const RegFieldDictDef* RegFieldDictForID(int32_t dictID);
QString RegHdrTitle(int16_t hdrIndex);
size_t RegFrameCount();
size_t RegFieldDictCount();
int16_t TotHdrStrings();
// Registers the built-in titles, dictionaries and frames once (later calls do nothing); answers the id of
// the first built-in frame and writes the first dictionary's id.
uint32_t RegRegisterBuiltIns(int32_t* firstDict = nullptr);

// Builds a frame from a definition: the entries up to the first of width 0, at most 32.
RegFrame RegFrameFromDef(const RegFrameDef& def);

// The frame's geometry for a row width and a text-line height: last-of-line marks, working widths with
// the spare width shared among the stretching cells, and the cell rectangles. A cell may be given a
// minimum width (by entry index; 0 or missing: its defined width), which it keeps before any stretching.
struct RegFrameMetrics {
    uint16_t fieldCount = 0;
    uint16_t fixedWidth = 0; // total width of the first line's cells before stretching
    bool stretches = false;
};
RegFrameMetrics RegCalcFrameGeometry(RegFrame& frame, int rowWidth, int rowHeight,
                                     std::span<const int16_t> minimumWidths = {});
