/*
 * Lets the user edit one discount record in a form and answers which object closed it.
 * APDiscRunDialog puts in the suggested discount, binds the record's fields and opens the form;
 * its messages arrive in discFormProc, which reaches the record through the form's reference value
 * and tests entries with the checker given by the caller. The form holds pointers to the caller's
 * record, not a copy, so the record must live until the form is gone. PayBillDiscountDialog plugs
 * this run into PayBillDiscount, which fills the record from a row and writes the result back.
 */
#include "purchases/PayDiscountForm.h"

#include "core/base/Messages.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"

namespace {

constexpr int16_t kNumberObj = 6110;
constexpr int16_t kDateObj = 6111;
constexpr int16_t kTermsObj = 6114;
constexpr int16_t kDiscAccntObj = 6102;
// An account view is its type plus one.
constexpr int16_t kDiscAccntView = 11;

template <class M>
std::shared_ptr<FODataBinder> bind(M APDiscData::*member, const char* name, APDiscData& data,
                                   int16_t limit = 0) {
    return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), limit, FormDataRef::of(&data));
}

// Null for account 0, for a number past the last used record and for an element that is not an
// account; APDiscCheck then skips its test of the account's kind.
const Accnt* accountOf(int16_t accnt) {
    EdListType* list = EdListTypeToList(kAccntsListID);
    if (!list || accnt <= 0 || accnt > list->HighestUsedRecNum())
        return nullptr;
    return dynamic_cast<const Accnt*>(list->GetElement(accnt));
}

// The cast is unchecked: whoever creates the form must pass an APDiscData as its reference value,
// as APDiscRunDialog does.
APDiscData* dataOf(FormWinType* form) {
    return static_cast<APDiscData*>(FormWinGetRefCon(form));
}

FormWord validate(FormWinType* form, APDiscData& data, APDiscChecker check) {
    const Accnt* account = accountOf(data.discAccnt);
    const Prefs* prefs = PrefGetPref();
    const APDiscProblem problem = check(data, account, prefs && prefs->requireAccnts());
    if (problem.index == 0)
        return 0;
    WarnMsg(2000, problem.index);
    // Another form may be run with its own checker, so the object is looked for before it gets the
    // focus.
    if (FormWinValidObjID(form, problem.object))
        FormWinSelectObj(form, problem.object, kFocusTypeMove);
    return 1;
}

FormWord discFormProc(FormWinType* form, int16_t message, FormWord d2, APDiscChecker check) {
    APDiscData* data = dataOf(form);
    if (!data)
        return 0;
    switch (message) {
    case kFWRunning:
        for (int16_t id : {kNumberObj, kDateObj, kTermsObj})
            if (FormWinValidObjID(form, id))
                FormWinDisableObj(form, id);
        // The discount account's list opens on the income accounts.
        if (FormObj* account = FormWinGetObj(form, kDiscAccntObj))
            account->setDefaultView(kDiscAccntView);
        return 0;
    case kFMValidateForm:
        return validate(form, *data, check);
    case kFMIsDirty:
        return data->changed ? 1 : 0;
    case kFMObjChanged:
        // PayBillDiscount ignores even an OK while this flag is false.
        data->changed = true;
        return 0;
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    case kFMSave:
        return 0;
    default:
        return 0;
    }
}

} // namespace

FormWord APDiscFormProc(FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord d2,
                        FormWord) {
    return discFormProc(form, message, d2, &APDiscCheck);
}

int16_t APDiscRunDialog(APDiscData& data, TFWindowRef window, int16_t formID, APDiscChecker check) {
    // Must come before the form is created, so that the bound discount field starts with the
    // suggestion.
    APDiscOpen(data);
    FormBuildArgs args;
    args.tag(2).binder(bind(&APDiscData::txNumber, "txNumber", data, 11));
    args.tag(7).binder(bind(&APDiscData::discDate, "discDate", data));
    args.tag(12).binder(bind(&APDiscData::txAmount, "txAmount", data));
    args.tag(12).binder(bind(&APDiscData::txBalance, "txBalance", data));
    args.tag(22).binder(bind(&APDiscData::txTerms, "txTerms", data));
    args.tag(12).binder(bind(&APDiscData::discDue, "discDue", data));
    args.tag(11).binder(bind(&APDiscData::discAmount, "discAmount", data));
    args.tag(5).binder(bind(&APDiscData::discAccnt, "discAccnt", data));
    int32_t answer = 0;
    // The checker travels in the closure because the form's reference value is already taken by
    // the record.
    FormWinProc proc = [check](FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord d2,
                               FormWord) { return discFormProc(form, message, d2, check); };
    FormWinCreate(nullptr, formID, std::move(proc), FormDataRef::of(&data), 0, window, 0, 0, &data, true,
                  &answer, std::move(args));
    return int16_t(answer);
}

bool PayBillDiscountDialog(size_t row, std::vector<PayBillTable>& rows, TFWindowRef window) {
    return PayBillDiscount(row, rows, [window](APDiscData& data) { return APDiscRunDialog(data, window); });
}
