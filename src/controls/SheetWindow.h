#pragma once

// What the payroll windows over a list of rows the program makes (Pay Employees, Pay Liabilities, Process
// W-2s) share: the form procedure's guard, set-up and end, and the grid's answers about its rows.

#include "controls/LineItemTable.h"
#include "forms/FormWin.h"

#include <memory>
#include <optional>
#include <vector>

namespace payrollgrid {

// The form procedure of a window kept in `slot` (a `form` and its `state`): messages for another form or
// without a state are not its own; set-up runs `open`, the form's end runs `ended` and drops the slot, the
// rest goes to `dispatch`.
template <class Slot, class Open, class Dispatch, class Ended>
FormWord FormProc(std::unique_ptr<Slot>& slot, FormWinType* form, int16_t message, Open&& open,
                  Dispatch&& dispatch, Ended&& ended) {
    Slot* w = slot.get();
    if (!w || !w->state || (w->form && w->form != form))
        return 0;
    if (message == kFWInit)
        return open(*w->state);
    if (message == kFWDeleted) {
        ended(*w->state);
        slot.reset();
        return 0;
    }
    return dispatch(*w->state);
}

// The grid's answers about its rows: the count, a row read, and no row added or taken away by hand (the
// rows are the program's). Nothing for any other message.
template <class Row>
std::optional<FormWord> RowsAnswer(const std::vector<Row>& rows, int16_t message, FormWord p, FormWord q) {
    switch (message) {
    case TableMsg::kRowCount:
        return FormWord(rows.size());
    case TableMsg::kReadRow:
        if (Row* r = TableRowOf<Row>(q); r && p >= 0 && size_t(p) < rows.size())
            *r = rows[size_t(p)];
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
    case TableMsg::kDeleteRows:
        return 0;
    default:
        return std::nullopt;
    }
}

} // namespace payrollgrid
