#include "forms/TEditForms.h"

#include "core/base/Messages.h"
#include "core/base/RunLoop.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/TransType.h"

#include <QHash>
#include <QPointer>

namespace {
QHash<int16_t, TEditFormLookup>& lookups() {
    static QHash<int16_t, TEditFormLookup> table;
    return table;
}
// The form's own restart: it reads again the transaction it shows.
constexpr int16_t kRestartOwn = -5;

// The form may close, so it acts after the notice reached everyone, and only while its window lives.
void afterNotice(TFWindowRef window, void (*act)(FormWinType*)) {
    if (!window)
        return;
    RunLoop::performInDefaultMode([alive = QPointer<QObject>(window), act] {
        if (FormWinType* form = alive ? FormWinFromWindow(alive.data()) : nullptr)
            act(form);
    });
}
} // namespace

TEditType* TEditFormToTEdit(FormWinType* form) {
    if (!form)
        return nullptr;
    if (const auto found = lookups().constFind(form->windowID); found != lookups().constEnd())
        return (*found)(form);
    return static_cast<TEditType*>(FormWinGetRefCon(form));
}

void SetTEditFormLookup(int16_t formID, TEditFormLookup lookup) {
    if (lookup)
        lookups().insert(formID, std::move(lookup));
    else
        lookups().remove(formID);
}

bool EmptyTEditWindow(TFWindowRef window) {
    FormWinType* form = FormWinFromWindow(window);
    FormMgr* fm = FormWinGetMgr(form);
    if (!fm)
        return true;
    // The form's content leaves it as when it closes: a changed transaction is asked about.
    return FormMgrSaveNClose(fm, kFormSaveMsgGroup, kFormAskSave, kFormKeepOpen, true, 0, 0, 0, 0);
}

FormWord TEditFormAskSave(TEditType& edit, bool closing) {
    // A new transaction saved by the form's own Save goes ahead; one that would be left is asked about.
    if (edit.recMode == 0 && !edit.askOnNewSave && !closing)
        return 1;
    switch (SaveDontSaveCancelMsg(4900, 1, edit.recMode == 0 ? 80 : 2, true)) {
    case 1:
        return 1;
    case 0:
        return 0;
    default:
        return 2;
    }
}

void TEditFormDefNotice(FormWinType* form, TEditType& edit, FormWord number, const FormNotify* notice) {
    TEditNotice en;
    en.number = int16_t(number);
    if (notice) {
        en.lData1 = int32_t(notice->lData1);
        en.lData2 = int32_t(notice->lData2);
    }
    TEditDefNotifyProc(FormWinGetWindow(form), edit, en, nullptr);
}

void InstallTEditFormHooks() {
    TEditCommandHooks& hooks = tEditCommandHooks();
    hooks.formAbort = [](TFWindowRef window) {
        afterNotice(window, [](FormWinType* form) { FormWinAbort(form); });
    };
    hooks.formRestart = [](TFWindowRef window) {
        afterNotice(window, [](FormWinType* form) { FormWinRestart(form, kRestartOwn); });
    };
}
