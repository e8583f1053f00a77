/*
 * Connects the chooser's data to a modal form through one callback. The form's own messages set
 * the title and prompt, give the list the focus and handle resizing; the list's messages read row
 * count, name, check mark, indent and hidden flag by row number. A click goes back through
 * EdListSelectClickRow, so the selection lives in the caller's EdListSelect and the callback keeps
 * no state. Installing hands the runner to the list engine, which then reaches the window without
 * including this form.
 */
#include "entries/EdListSelectForm.h"

#include "controls/FOList.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListIndex.h"

#include <QSizeF>

#include <initializer_list>

namespace {

// Check marks before the names, inside a frame.
constexpr uint32_t kListStyle = ListStyle::kCheckMarks | ListStyle::kFramed;
const QSizeF kListMinimum(120, 60);

// The cast is unchecked, so the type has to match what the message carries; a zero word becomes a
// null pointer, which the callers test for.
template <class T>
T* arg(FormWord p) {
    return reinterpret_cast<T*>(p);
}

// A nameOf callback replaces the list lookup completely. Otherwise the list writes the name
// through the address passed as a word. A record of 0 or less, or a missing list, gives an empty
// name.
QString entryName(const EdListSelect& data, int16_t rec) {
    if (data.nameOf) {
        return rec > 0 ? data.nameOf(rec) : QString();
    }
    QString name;
    if (EdListType* list = data.crit ? data.crit->critList() : nullptr; list && rec > 0) {
        list->proc(0, kEdProcGetName, rec, reinterpret_cast<intptr_t>(&name), 1);
    }
    return name;
}

EdListType* listOf(const EdListSelect& data) {
    return data.crit ? data.crit->critList() : nullptr;
}

// The buttons keep to the bottom right corner; the list takes the rest of the new size.
void resize(FormWinType* form, const QSizeF& size) {
    // The current size is read before FormMgrSetSize stores the new one, or both differences would
    // be 0. Going from 300 x 400 to 340 x 450 moves the buttons by 40 and 50 and gives the list
    // the same two amounts.
    FormMgr* fm = FormWinGetMgr(form);
    const QSizeF current = FormMgrGetSize(fm);
    const double dw = size.width() - current.width();
    const double dh = size.height() - current.height();
    for (const int16_t id : std::initializer_list<int16_t>{kOKButtonID, kCancelButtonID}) {
        FMOffsetObjRect(fm, id, dw, dh);
    }
    FMResizeObjRect(fm, kEdListSelectListObj, dw, dh);
    FormMgrInval(fm);
    FormMgrSetSize(fm, size);
}

FormWord selectProc(EdListSelect& data, FormWinType* form, int16_t message, int16_t id, FormWord d1,
                    FormWord d2, FormWord d3) {
    switch (message) {
    case kFWInit:
        FormWinSetTitle(form, data.title);
        FormWinSetObjTitle(form, kEdListSelectPromptObj, data.prompt);
        return 0;
    case kFWRunning:
        FormWinSelectObj(form, kEdListSelectListObj, kFocusTypeMove);
        return 0;
    case kFMAskSave:
        return 1;
    case kFMWillResize:
        if (const auto* size = arg<const QSizeF>(d1)) {
            resize(form, *size);
            return 1;
        }
        return 0;
    case kFMDefaultAction:
        // A double-click in the list only ticks; it does not close the window.
        return id == kEdListSelectListObj ? 1 : 0;
    default:
        break;
    }
    if (id != kEdListSelectListObj) {
        return 0;
    }
    // Only meaningful for the row messages: in message 28 the same word is a pointer, and the
    // narrowed value goes unused.
    const auto row = int32_t(d1);
    switch (message) {
    case kFMObjMsg14:
        if (auto* text = arg<QString>(d2)) {
            *text = entryName(data, EdListSelectRowEntry(data, row));
        }
        if (auto* checked = arg<bool>(d3)) {
            *checked = EdListSelectRowChosen(data, row);
        }
        return 0;
    case kFMObjMsg15:
        return FormWord(data.rows.size());
    case kFMObjMsg18: {
        const int16_t rec = EdListSelectRowEntry(data, row);
        EdListType* list = listOf(data);
        return rec > 0 && list ? FormWord(EdListGetSubLevel(nullptr, list, rec)) : 0;
    }
    case kFMObjMsg28:
        // The list grows with the window: no largest size, and never smaller than a few rows.
        if (auto* minimum = arg<QSizeF>(d1)) {
            *minimum = kListMinimum;
        }
        if (auto* maximum = arg<QSizeF>(d2)) {
            *maximum = QSizeF(0, 0);
        }
        return 0;
    case kFMObjMsg31:
        // The list redraws the row when the answer is not 0.
        return EdListSelectClickRow(data, row, d2 != 0) ? 1 : 0;
    case kFMObjMsg58: {
        const int16_t rec = EdListSelectRowEntry(data, row);
        EdListType* list = listOf(data);
        return rec > 0 && list && list->GetElement(rec) && list->GetElement(rec)->GetIsHidden() ? 1 : 0;
    }
    default:
        return 0;
    }
}

} // namespace

// The callback and the form hold references to `data`, which works because the call returns only
// after the modal run. The result stays 0 unless the form sets it.
int32_t EdListSelectRunForm(EdListSelect& data, TFWindowRef parent) {
    FormBuildArgs args;
    args.tag(20).binder(FODataBinder::dataBinderWithData(&EdListSelect::row, QStringLiteral("selection")));
    args.word(int32_t(kListStyle));
    const FormWinProc proc = [&data](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1,
                                     FormWord d2,
                                     FormWord d3) { return selectProc(data, form, message, id, d1, d2, d3); };
    int32_t result = 0;
    FormWinCreate(nullptr, kEdListSelectForm, proc, FormDataRef::of(&data), 0, parent, 0, 0, &data, true,
                  &result, std::move(args));
    return result;
}

void EdListSelectFormInstall() {
    EdListSetSelectRunner(EdListSelectRunForm);
}
