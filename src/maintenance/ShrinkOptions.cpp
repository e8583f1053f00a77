/*
 * Shows the condense options window and tests the user's choices before the run may start.
 * RunShrinkOptions binds the form's fields to the caller's ShrinkOptions and hands ShrinkFormProc
 * an OptionsRun through the window's refcon. On the validate message the procedure calls validate,
 * which reads the cut-off from that same ShrinkOptions.
 */
#include "maintenance/ShrinkOptions.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/DateType.h"
#include "core/base/Messages.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "payroll/items/PayItemYTD.h"
#include "prefs/Prefs.h"
#include "timejobs/time/TimeCondense.h"
#include "transactions/engine/TransQueries.h"

namespace {

constexpr int16_t kWarnings = 2000, kClosingDateAfterCutOff = 705;
constexpr int16_t kConfirmations = 4700, kDeleteSummaryTitle = 12, kDeleteSummaryText = 44;
constexpr int16_t kNothingToCondenseTitle = 47, kNothingToCondenseText = 49;
constexpr int16_t kPayrollConfirmations = 4800, kW2sTitle = 63, kW2sText = 64;
// The field types the form's items are tagged with.
constexpr int16_t kDateField = 7, kCheckBox = 6;

struct OptionsRun {
    ShrinkOptions* options = nullptr;
    const std::vector<ShrinkAddonProcs>* addons = nullptr;
};

// Whether the transactions hold nothing on or before the cut-off.
bool noTransactionsBefore(DateType cutOff) {
    DateType earliest;
    // Three cases count as nothing: the query finds no date, the date is zero, or the first
    // transaction comes after the cut-off. A transaction dated on the cut-off itself is something
    // to condense.
    return !GetEarliestTransDate(earliest) || earliest.IsZero() || earliest > cutOff;
}

// False keeps the window open.
bool validate(FormWinType* form, const OptionsRun& run) {
    const DateType cutOff = run.options->critDate;
    TFWindowRef window = FormWinGetWindow(form);
    const Prefs* prefs = PrefGetPref();
    const DateType closing = prefs ? prefs->datePswdDate() : DateType();
    // Where a closing date is set, the cut-off may not pass it. A closing date of 31 December 2021
    // refuses a cut-off of 30 June 2022, while a cut-off equal to the closing date passes. This
    // refusal is final; the two tests below let the user go on.
    if (!closing.IsZero() && closing < cutOff) {
        WarnMsg(GetIndNSString(kWarnings, kClosingDateAfterCutOff)
                    .arg(DateToNSString(closing), DateToNSString(cutOff), DateToNSString(cutOff)),
                window);
        return false;
    }
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (noTransactionsBefore(cutOff)) {
        bool nothingElse = true;
        // One add-on that reports something up to the cut-off is enough to skip the question.
        for (const ShrinkAddonProcs& addon : *run.addons)
            if (addon.noTxBeforeDate && doc && !addon.noTxBeforeDate(doc->connection(), DateType(), cutOff))
                nothingElse = false;
        if (nothingElse &&
            !ConfirmMsg(kConfirmations, kNothingToCondenseTitle, kNothingToCondenseText, window))
            return false;
    }
    if (doc && !ProcessedAllW2s(doc->connection(), cutOff) &&
        !ConfirmMsg(kPayrollConfirmations, kW2sTitle, kW2sText, window))
        return false;
    return true;
}

FormBuildArgs buildArgs(ShrinkOptions& options) {
    const FormDataRef data = FormDataRef::of(&options);
    // The lambda refers to the local data, so it may be used only inside this function.
    const auto binder = [&data](auto member, const char* name) {
        return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), 0, data);
    };
    FormBuildArgs args;
    args.tag(kDateField).binder(binder(&ShrinkOptions::critDate, "critDate"));
    args.tag(kCheckBox).binder(binder(&ShrinkOptions::purgeAccntList, "purgeAccntList"));
    args.tag(kCheckBox).binder(binder(&ShrinkOptions::purgeCustList, "purgeCustList"));
    args.tag(kCheckBox).binder(binder(&ShrinkOptions::purgeVendList, "purgeVendList"));
    args.tag(kCheckBox).binder(binder(&ShrinkOptions::purgeEmpList, "purgeEmpList"));
    args.tag(kCheckBox).binder(binder(&ShrinkOptions::purgePayeeList, "purgePayeeList"));
    args.tag(kCheckBox).binder(binder(&ShrinkOptions::purgeItemList, "purgeItemList"));
    args.tag(kCheckBox).binder(binder(&ShrinkOptions::purgePayItemList, "purgePayItemList"));
    args.tag(kCheckBox).binder(binder(&ShrinkOptions::purgeOtherLists, "purgeOtherLists"));
    args.tag(kCheckBox).binder(binder(&ShrinkOptions::purgeAuditTrail, "purgeAuditTrail"));
    args.tag(kCheckBox).binder(binder(&ShrinkOptions::purgeToDoList, "purgeToDoList"));
    return args;
}

} // namespace

FormWord ShrinkFormProc(FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord d2,
                        FormWord) {
    const auto* run = static_cast<const OptionsRun*>(FormWinGetRefCon(form));
    switch (message) {
    case kFMValidateForm:
        // 0 accepts the window and 1 keeps it open; 1 is also the answer when there is no run or
        // no options to test.
        return run && run->options && validate(form, *run) ? 0 : 1;
    case kFMIsDirty:
        return 1;
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    default:
        return 0;
    }
}

bool RunShrinkOptions(ShrinkOptions& options, const std::vector<ShrinkAddonProcs>& addons) {
    // The form is given the address of this local, so it must be finished with it by the time the
    // call returns.
    OptionsRun run{&options, &addons};
    int32_t result = 0;
    FormWinMultiPosCreate(nullptr, kShrinkOptionsForm, kShrinkOptionsForm, &ShrinkFormProc,
                          FormDataRef::of(&options), 0, nullptr, 0, 0, &run, true, &result,
                          buildArgs(options));
    // Only kShrinkAccept lets the caller go on; any other result makes prepare() end the run.
    return result == kShrinkAccept;
}

// InstallCondense registers this as the question asked before a summary is deleted.
bool ConfirmCondenseDelete(TFWindowRef window) {
    return ConfirmMsg(kConfirmations, kDeleteSummaryTitle, kDeleteSummaryText, window);
}
