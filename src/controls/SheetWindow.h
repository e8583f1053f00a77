#pragma once

// What the windows over a list of rows the program makes share (Pay Bills, Pay Sales Tax, Assess Finance
// Charges, Pay Employees, Pay Liabilities, Process W-2s, Adjust Liabilities): the window's slot, the form
// procedure's guard, set-up and end, the grid's answers about its rows and its open row, the layout that
// lets the grid take the room of a larger window, and the saved desktop's command of the window.

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/WinGlue.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "dict/BatchCommand.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormResize.h"
#include "forms/FormWin.h"
#include "forms/FormWindowHost.h"

#include <QSizeF>
#include <QString>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace sheetwindow {

// An open window: its state and its form, and the size the form was laid out for (it never gets smaller).
template <class State>
struct Slot {
    std::unique_ptr<State> state;
    FormWinType* form = nullptr;
    QSizeF laidOut;
};

// What the program keeps once for a kind of window (its slot, its saved-desktop handler): one per type,
// empty until filled.
template <class T>
std::unique_ptr<T>& Held() {
    static std::unique_ptr<T> held;
    return held;
}

// Makes the program's one T (a saved-desktop handler) unless it is made already.
template <class T>
void MakeHeld() {
    if (!Held<T>())
        Held<T>() = std::make_unique<T>();
}

template <class S>
FormWinType* FormOf(const std::unique_ptr<S>& slot) {
    return slot ? slot->form : nullptr;
}

template <class S>
auto* StateOf(const std::unique_ptr<S>& slot) {
    return slot ? slot->state.get() : nullptr;
}

// Brings the window of `slot` forward when it is open: true then, false when none is.
template <class S>
bool BringForward(const std::unique_ptr<S>& slot) {
    FormWinType* open = FormOf(slot);
    if (!open)
        return false;
    if (open->window)
        ChooseWindow(open->window);
    return true;
}

// Keeps the new window `w` in `slot` and creates its form over its state; the slot is empty again when no
// window came of it.
template <class S, class State>
void CreateForm(std::unique_ptr<S>& slot, std::unique_ptr<S> w, int16_t formID, FormWinProc proc,
                FormBuildArgs (*args)(State&)) {
    State& s = *w->state;
    slot = std::move(w);
    FormWinType* form = FormWinCreate(nullptr, formID, proc, FormDataRef::of(&s), 0, nullptr, 0, 0, &s, false,
                                      nullptr, args(s));
    if (!form || !form->window)
        slot.reset();
}

// The window's saved-desktop handler (made once) and its menu command `name`, which opens the window with
// `open` unless a modal window is in front.
template <class Handler, void (*Open)()>
void InstallWindowCommand(const QString& name) {
    MakeHeld<Handler>();
    MenuCommandHandlers::shared().setHandler(name, [](int32_t) {
        FormWinType* key = FormWinFromWindow(TFFormWindowHost().keyWindow());
        if (key && FormWinIsModal(key))
            return;
        Open();
    });
}

// The saved desktop's two messages: kFWSaveDesktop keeps the window with a new command from `make`,
// kFWBatchCommand answers one (kept until it is asked for again). Nothing for any other message.
template <class Make>
std::optional<FormWord> DesktopAnswer(FormWinType* form, int16_t message, Make&& make) {
    if (message == kFWSaveDesktop) {
        if (form->window) {
            std::unique_ptr<BatchCommand> command = make();
            SaveWindowRestoreInfo(form->window, command->kind(), command.get());
        }
        return 0;
    }
    if (message == kFWBatchCommand) {
        static std::unique_ptr<BatchCommand> last;
        last = make();
        return FormWord(reinterpret_cast<intptr_t>(last.get()));
    }
    return std::nullopt;
}

// The grid, made hidden, shown with its footer's objects, its column `check` drawn as check marks.
inline PeloraTable* ShowGrid(FormWinType* form, int16_t grid, int16_t check) {
    constexpr uint32_t kCheckColumnFormat = 1;
    FormWinShowObj(form, grid);
    PeloraTable* table = FormTableGrid(form, grid);
    if (!table)
        return nullptr;
    if (table->hFooterForm)
        FormMgrShow(table->hFooterForm.get());
    TableSetFieldFormat(table, check, kCheckColumnFormat);
    return table;
}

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

// The undo copy of the window's choices (the members named), not of its rows, which undoing lists again.
template <class State, auto... Members>
class ChoicesUndo : public FormUndoInfo {
public:
    explicit ChoicesUndo(const State& s) : kept_((s.*Members)...) {}
    bool restore(const FormDataRef& data) const override {
        State* s = data.as<State>();
        if (!s)
            return false;
        std::apply([s](const auto&... value) { ((s->*Members = value), ...); }, kept_);
        return true;
    }

private:
    std::tuple<std::remove_cvref_t<decltype(std::declval<const State&>().*Members)>...> kept_;
};

// The binder of a member of the window's state, as the form's bound objects take it.
inline auto StateBinder(FormDataRef data) {
    return [data](auto member, const char* name) {
        return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), 0, data);
    };
}

// The grid object's body: its table procedure over rows of type Row.
template <class Row>
FOTableBody GridBody(FOTableClientProc proc) {
    FOTableBody body;
    body.proc = std::move(proc);
    body.rowPrototype = std::make_shared<TableRow<Row>>();
    return body;
}

// The form's objects read through the window's connection again (after a restart, the rows listed anew).
inline void Reconnect(FormWinType* form, store::TFCoreDataAccess* connection) {
    FormMgrSetConnection(FormWinGetMgr(form), nullptr);
    FormMgrSetConnection(FormWinGetMgr(form), connection);
}

template <class Row>
bool RowIn(const std::vector<Row>& rows, FormWord row) {
    return row >= 0 && size_t(row) < rows.size();
}

// The row the grid's editors hold while it is open; nullptr when none is.
template <class Row>
Row* OpenRow(PeloraTable* table) {
    return table && table->hElementData ? table->hElementData->ref().as<Row>() : nullptr;
}

// The amount typed into column `column` of the open row (a choice to validate, its p and q); nullptr when the
// choice is another column's or no row of `rows` is open.
template <class Row>
const BalType* ChoiceAmount(PeloraTable* table, const std::vector<Row>& rows, int16_t column, FormWord p,
                            FormWord q) {
    if (FormLo16(p) != column || !table || !RowIn(rows, table->textRow))
        return nullptr;
    const auto* value = reinterpret_cast<const FormFieldValue*>(q);
    return value ? std::get_if<BalType>(value) : nullptr;
}

// The footer of totals, each a figure member of the window's state, in the footer's order.
template <class State>
FormWord TotalsFooter(PeloraTable* table, int16_t message, FormWord p, State* state,
                      std::initializer_list<std::pair<BalType State::*, const char*>> totals) {
    if (message != TableMsg::kBuild)
        return 0;
    const FormDataRef data = state ? FormDataRef::of(state) : FormDataRef();
    std::vector<TableBinding> b;
    for (const auto& [member, name] : totals)
        b.push_back({12, FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), 0, data)});
    return TableInitFooter(table, data, int16_t(p), b);
}

// The grid's answers about its rows: the count, a row read, and no row added or taken away by hand (the
// rows are the program's). Nothing for any other message.
template <class Row>
std::optional<FormWord> RowsAnswer(const std::vector<Row>& rows, int16_t message, FormWord p, FormWord q) {
    switch (message) {
    case TableMsg::kRowCount:
        return FormWord(rows.size());
    case TableMsg::kReadRow:
        if (Row* r = TableRowOf<Row>(q); r && RowIn(rows, p))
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

// The grid procedure's answers that need no more than the window's state: nothing without one, else the
// answers about its rows (RowsAnswer).
template <class State>
std::optional<FormWord> StateRowsAnswer(const State* state, int16_t message, FormWord p, FormWord q) {
    if (!state)
        return 0;
    return RowsAnswer(state->rows, message, p, q);
}

// The grid takes the room of the size asked for (whole points): the objects of `bottom` follow the bottom
// edge, those of `corner` the bottom right. 1 when the form took the size, 0 without a form or a size.
inline FormWord GridTakesRoom(FormWinType* form, FormWord d1, int16_t grid,
                              std::initializer_list<int16_t> bottom, std::initializer_list<int16_t> corner,
                              QSizeF* laidOut = nullptr) {
    FormMgr* fm = FormWinGetMgr(form);
    const auto* size = reinterpret_cast<const QSizeF*>(d1);
    if (!fm || !size)
        return 0;
    const QSizeF wanted = laidOut ? FormKeepLaidOutSize(fm, *laidOut, *size) : *size;
    const QSizeF current = FormMgrGetSize(fm);
    const double dx = std::trunc(wanted.width() - current.width());
    const double dy = std::trunc(wanted.height() - current.height());
    for (int16_t id : bottom)
        FMOffsetObjRect(fm, id, 0, dy);
    for (int16_t id : corner)
        FMOffsetObjRect(fm, id, dx, dy);
    FMResizeObjRect(fm, grid, dx, dy);
    FormMgrInval(fm);
    FormMgrSetSize(fm, QSizeF(current.width() + dx, current.height() + dy));
    return 1;
}

// The same for a form that never gets smaller than `laidOut` (taken from the form the first time).
inline FormWord GridTakesRoom(FormWinType* form, QSizeF& laidOut, FormWord d1, int16_t grid,
                              std::initializer_list<int16_t> bottom, std::initializer_list<int16_t> corner) {
    return GridTakesRoom(form, d1, grid, bottom, corner, &laidOut);
}

} // namespace sheetwindow
