#pragma once

// The transaction-list object: turns a list field of a form into a live list of transaction lines. It owns
// the transaction list its client's criteria choose, keeps the list field in step with the list's notices,
// draws each line in up to eleven fixed columns, lets the user tick lines and remembers the selected line.
// The client passes its list field's messages to FOTxlMsgHandler and reads record numbers and marks back.
//
// The list field and the transaction list are reached through the two small interfaces below; the list
// field's object fills in the first, the transaction engine's list the second (made through the installed
// maker).

#include "core/base/AlertService.h"
#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "forms/FormTypes.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class FormWinType;
class FormObj;
namespace store {
class TFCoreDataAccess;
}

// One line of a transaction list, with the texts of the names it refers to.
struct FOTxlLine {
    int32_t recNum = -1;
    DateType date;
    int16_t view = 0;
    bool isDiscount = false;
    bool isSource = false; // the line that carries the transaction's header account
    int16_t cleared = 0;   // 0 none, 1 cleared, 2 pending
    QString docNum;
    int32_t payMethodRec = 0;
    QString payMethodName;
    int32_t nameRec = 0;
    QString nameFullName;
    int32_t accountRec = 0;
    QString accountFullName;
    QString accountOwnName; // shown when account numbers are on and only the lowest sub-account is
    QString memo;
    BalType amount;
};

// The list's notices: the list filled again, a line added, removed, changed or moved.
inline constexpr int16_t kTxListRegenerated = 41;
inline constexpr int16_t kTxListLineAdded = 42;
inline constexpr int16_t kTxListLineRemoved = 43;
inline constexpr int16_t kTxListLineChanged = 44;

class FOTxlTxList {
public:
    virtual ~FOTxlTxList() = default;
    virtual int32_t count() const = 0;
    virtual int32_t recNum(int32_t index) const = 0;
    // The item's 16-bit flag word; bit 0 is the object's mark.
    virtual uint16_t itemFlags(int32_t index) const = 0;
    virtual void setItemFlags(int32_t index, uint16_t flags) = 0;
    // Reads the full line of an item; false outside the list.
    virtual bool readLine(int32_t index, FOTxlLine* line) const = 0;
};

// The list's notice procedure: (list, notice, record number, first index, second index).
using FOTxlNoticeProc =
    std::function<void(FOTxlTxList* list, int16_t notice, int32_t recNum, int32_t index1, int32_t index2)>;

// What makes a live transaction list: (connection, criteria, notice procedure, ref-con, growth step, list
// options, form window, filter procedure). nullptr when none could be made.
struct FOTxlListRequest {
    store::TFCoreDataAccess* connection = nullptr;
    std::any criteria;
    FOTxlNoticeProc noticeProc;
    void* refCon = nullptr;
    int16_t growth = 20;
    int32_t options = 0;
    FormWinType* formWin = nullptr;
    std::any filter;
};
using FOTxlListMaker = std::function<std::unique_ptr<FOTxlTxList>(FOTxlListRequest request)>;
// Installs the maker (the transaction engine's live list) and answers the previous one.
FOTxlListMaker SetFOTxlListMaker(FOTxlListMaker maker);

// The list field as the object sees it: its body, its selection and the list calls that redraw it.
class FOTxlListField {
public:
    virtual ~FOTxlListField() = default;
    virtual QRectF bodyRect() const = 0;
    virtual int32_t selection() const = 0; // -1: none
    virtual int32_t topVisibleItem() const = 0;
    virtual void itemAdded(int32_t index, int32_t count, bool select) = 0;
    virtual void itemDeleted(int32_t index, int32_t count) = 0;
    virtual void itemChanged(int32_t oldIndex, int32_t newIndex, bool select) = 0;
    // Shows the list afresh (with no lines when there is no list).
    virtual void refresh() = 0;
    // The list field's erase colour (its notification 17).
    virtual QColor eraseColor() const = 0;
    virtual std::optional<QFont> font() const { return std::nullopt; }
    // The window the field is in; nullptr when it has none.
    virtual TFWindowRef fieldWindow() const = 0;
    // Marks an item for a redraw on a later pass.
    virtual void markForRedraw(int32_t) {}
};

// The drawing record of one item (section 1) or of the header (section 0).
struct FOTxlDrawItem {
    TFWindowRef window = nullptr;
    QRectF lineRect;
    QRectF updateBounds;
    FormObj* formObj = nullptr;
    bool draw = true; // false: a row below the last item
    int32_t element = -1;
    int16_t line = 0;
    bool current = false;
    bool needsErasing = false;
    int16_t section = 1;
};

// Column ids.
enum : int16_t {
    kTxlColMark = 0,
    kTxlColCleared,
    kTxlColDate,
    kTxlColType,
    kTxlColNumber,
    kTxlColNumber2,
    kTxlColPayMethod,
    kTxlColName,
    kTxlColAccount,
    kTxlColMemo,
    kTxlColAmount,
    kTxlColumnCount
};

// Display options.
inline constexpr uint32_t kTxlColumnLines = 0x10000000;
inline constexpr uint32_t kTxlNegateAmounts = 0x20000000;
inline constexpr uint32_t kTxlBoldSourceLines = 0x40000000;
inline constexpr uint32_t kTxlBlueOtherLines = 0x80000000;
// The string list of the column titles.
inline constexpr int16_t kTxlTitleList = 3100;

struct FOTxlColumn {
    int16_t width = 0;
    bool stretch = false;
    int16_t titleList = kTxlTitleList;
    int16_t titleIndex = 0;
    int16_t just = 0; // 0 left, 1 centre, 2 right
};
struct FOTxlLayout {
    int16_t colID = 0;
    int16_t x = 0;
    int16_t width = 0;
};

// The built-in column table and each column's flag bit.
const std::array<FOTxlColumn, kTxlColumnCount>& FOTxlColumnTable();
uint32_t FOTxlColumnFlag(int16_t column);

// The client procedure: (object, list, notice, record number, index); its answer is ignored.
class FOTxl;
using FOTxlClientProc =
    std::function<void(FOTxl* object, FOTxlTxList* list, int16_t notice, int32_t recNum, int32_t index)>;

class FOTxl {
public:
    uint32_t flags = 0;
    void* refCon = nullptr;
    FOTxlListField* listObj = nullptr;
    std::unique_ptr<FOTxlTxList> txList;
    int16_t colCount = 0;
    FOTxlClientProc clientProc;
    int32_t selRecNum = -1;
    FOTxlLine selLine;
    std::array<FOTxlLayout, kTxlColumnCount> layout{};
    std::array<FOTxlColumn, kTxlColumnCount> columns{};
    std::any filterProc;
    // Account numbers are on and only the lowest sub-account is shown.
    bool showOwnAccountName = false;
};

std::unique_ptr<FOTxl> FOTxlCreate(FOTxlListField* listObj, uint32_t flags, void* refCon,
                                   FOTxlClientProc clientProc);
void FOTxlDestroy(FOTxl* object);
void CloseFOTxlTxList(FOTxl* object, bool refresh);
FOTxlTxList* FOTxlGetTxList(const FOTxl* object);
void* FOTxlGetRefCon(const FOTxl* object);
int32_t FOTxlGetItemCount(const FOTxl* object);
int32_t FOTxlGetRecNum(const FOTxl* object, int32_t item);
void FOTxlSetCheck(FOTxl* object, int32_t item, bool on);
bool FOTxlGetCheck(const FOTxl* object, int32_t item);
void FOTxlSetColTitle(FOTxl* object, int16_t column, int16_t titleList, int16_t titleIndex);
void FOTxlSetColWidth(FOTxl* object, int16_t column, int16_t width, bool relayout);
void SizeFOTxl(FOTxl* object, const FOTxlListField* listObj);
// The list field's messages (12, 15, 17, 23, 25, 31, 32); 0 unless noted.
FormWord FOTxlMsgHandler(FOTxl* object, FormObj* formObj, int16_t message, FormWord data1, FormWord data2);
// The list's notices (42, 43, 44).
void FOTxlTxListProc(FOTxl* object, FOTxlTxList* list, int16_t notice, int32_t recNum, int32_t index1,
                     int32_t index2);
// The text the column shows for the line; empty for the check-mark columns.
QString FOTxlColumnText(const FOTxl* object, int16_t column, const FOTxlLine& line);
// The tick of a check mark in the square centred in the box, margin smaller than its shorter side; empty
// when that leaves no more than 2 points.
QPainterPath FOTxlTickPath(const QRectF& box, double margin);
