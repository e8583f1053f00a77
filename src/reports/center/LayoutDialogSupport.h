#pragma once

// What the modify-report dialogs share: the date pop-up worded for the report's calendar, the binders of a
// date range, running a modal form window over an edit record, and the enabling, refreshing and formatting
// of their objects. Main thread only.

#include "core/base/WindowGlue.h"
#include "core/values/DateRanges.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormWin.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class PickList;

namespace layoutdialog {

inline constexpr int16_t kDatePickID = 1514;
inline constexpr int16_t kCustomRange = 13;
inline constexpr uint32_t kDateDisplayFormat = 1;
inline constexpr int16_t kReportWarnings = 25000;

// The pick list of the resource, worded for the calendar type; none when the resource is missing.
std::shared_ptr<PickList> DatePick(int16_t resID, int16_t calendarType);

// Runs the form modally (laid out by the position set `positions` when it is not 0); the button that
// ended it.
int32_t RunDialog(int16_t formID, int16_t positions, FormWinProc proc, FormDataRef data, void* refCon,
                  TFWindowRef parent, FormBuildArgs args);

template <class Record, class M>
std::shared_ptr<FODataBinder> BindAt(std::function<M*(Record&)> locate, const char* name) {
    return FODataBinder::locatedBinder<Record, M>(std::move(locate), QString::fromLatin1(name));
}

// The range's pop-up (tag 32 over `pick`), its from date when asked, and its to date.
template <class Record>
void BindDates(FormBuildArgs& args, std::shared_ptr<PickList> pick, bool withFrom,
               DateCritType Record::*range = &Record::dateCrit) {
    args.tag(32)
        .binder(BindAt<Record, int16_t>([range](Record& r) { return &(r.*range).code; }, "dateCrit.macro"))
        .pickList(std::move(pick));
    if (withFrom)
        args.tag(7).binder(
            BindAt<Record, DateType>([range](Record& r) { return &(r.*range).from; }, "lowDate"));
    args.tag(7).binder(BindAt<Record, DateType>([range](Record& r) { return &(r.*range).to; }, "highDate"));
}

// The dialog's edit record when it is of that type.
template <class Record>
Record* EditOf(FormWinType* dialog) {
    const FormDataRef data = FormWinGetData(dialog);
    return data.type && *data.type == typeid(Record) ? static_cast<Record*>(data.ptr) : nullptr;
}

bool Has(FormWinType* dialog, int16_t id);
// Enables the objects the form has, or disables and redraws them.
void EnableIf(FormWinType* dialog, bool on, std::initializer_list<int16_t> ids);
void RefreshIf(FormWinType* dialog, int16_t id);
// A date typed by hand makes the range a custom one, which the dates pop-up then shows.
void DatesTyped(FormWinType* dialog, DateCritType& dates, int16_t popID);
// The dialog's two date fields show dates.
void FormatDateFields(FormWinType* dialog, int16_t fromID, int16_t toID);
// A named range chosen: both dates follow it.
void ExpandDates(FormWinType* dialog, DateCritType& dates, int16_t fromID, int16_t toID);

} // namespace layoutdialog
