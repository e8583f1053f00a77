#pragma once

// Pick lists: the fixed choices behind pop-up and list fields, each an id with a display text, loaded from
// 'PICK' (texts numbered by position) and 'PKID' (an id per item) resources or built in code. Also the
// small routines every form object uses for its border area, the keys that leave a field and the refresh
// of a date-range pair.

#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class FormMgr;

struct PickListItem {
    int32_t itemID = 0;
    QString itemText;

    QString description() const;
};

class PickList {
public:
    PickList() { items_.reserve(32); }

    // A 'PICK' or 'PKID' resource as a pick list. A missing resource is reported as a continuable internal
    // error and answers none, so that the form being built fails and the program goes on.
    static std::unique_ptr<PickList> LoadResource(int16_t resID);
    static std::unique_ptr<PickList> IDLoadResource(int16_t resID);

    void RemoveAllItems() { items_.clear(); }
    void AddItem(int32_t id, const QString& text) { items_.push_back({id, text}); }
    uint16_t GetItemCount() const { return static_cast<uint16_t>(items_.size()); }

    // Index of the first item with the id; -1 for the id -1 or when none has it.
    int16_t IDToItem(int32_t id) const;
    // Out-of-range indexes and missing ids are reported (continuable) and answer -1 or ":-)".
    int32_t GetItemID(int16_t index) const;
    QString GetNthItemText(int16_t index) const;
    void SetNthItemText(int16_t index, const QString& text);
    QString GetText(int32_t id) const;
    void SetText(int32_t id, const QString& text);

    // Type-ahead on the first letter, starting after the current index and wrapping up to it.
    int32_t SearchKey(int c, int16_t current) const;
    // The shortest item equal to the text under the search mode (earliest on a tie); -1 when none.
    int32_t Search(const QString& text, int searchMode) const;

    const std::vector<PickListItem>& items() const { return items_; }

private:
    bool validIndex(int16_t index) const { return index >= 0 && size_t(index) < items_.size(); }
    std::vector<PickListItem> items_;
};

std::unique_ptr<PickList> NewPickList();

// The area inside a border of the type (edges first truncated to whole pixels).
QRectF FOGetBorderlessRect(const QRectF& rect, int16_t borderType);
QRectF FOGetFieldRect(const QRectF& rect, int16_t borderType);
// Draws the border of the type in the palette colours (starting in colour 1) into the context that has the
// drawing focus, and answers the area inside it.
QRectF FODrawObjBorderColor(int16_t borderType, const QRectF& rect);
// Keys that end the entry in a field and move on.
bool IsFieldExitKey(int key);
// Refreshes the two fields of a date range; an id of -1 is skipped.
void FODateRangeRefresh(FormMgr* fm, int16_t firstID, int16_t secondID);
