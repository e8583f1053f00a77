#include "reports/ui/ListReportLayoutForm.h"

#include "controls/FOList.h"
#include "core/base/CarbonResourceMgr.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "records/CustomDict.h"
#include "reports/axes/ReportToolbarEdit.h"
#include "reports/center/TxLayout.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/ListReportDefs.h"
#include "reports/kinds/ListReportLines.h"
#include "reports/output/ReportLayout.h"

namespace reports {

namespace {

// Check marks before the column titles, inside a frame.
constexpr uint32_t kListStyle = ListStyle::kCheckMarks | ListStyle::kFramed;
constexpr int32_t kListObjectKind = 20;

// The leading column always shows and dictionary id 0 is no column: neither is offered.
void keepOfferedColumns(const ReportDefType* report, TxLayoutEdit& edit) {
    std::vector<int16_t> offered;
    for (int16_t index : edit.map) {
        const TransDictEntry& e = report->transDict->entries[size_t(index)];
        if (e.colID > 1) {
            offered.push_back(index);
        }
    }
    edit.map = std::move(offered);
    edit.mapCount = int16_t(edit.map.size());
}

struct LayoutDialog {
    ReportDefType* report = nullptr;
    TxLayoutEdit edit;
};

FormWord layoutProc(LayoutDialog& d, int16_t message, int16_t id, FormWord d1, FormWord d2, FormWord d3) {
    if (message == kFMAskSave) {
        return 1;
    }
    if (message == kFMDefaultAction) {
        // A double-click in the list only ticks; it does not close the dialog.
        return id == kListLayoutColumnsObj ? 1 : 0;
    }
    if (id != kListLayoutColumnsObj) {
        return 0;
    }
    const auto row = int32_t(d1);
    switch (message) {
    case kFMObjMsg14:
        if (auto* text = reinterpret_cast<QString*>(d2)) {
            *text = ListLayoutColumnTitle(d.report, d.edit, row);
        }
        if (auto* checked = reinterpret_cast<bool*>(d3)) {
            const TransDictEntry* e = TxLayoutEntryOfRow(d.report, d.edit, row);
            *checked = e && e->visible;
        }
        return 0;
    case kFMObjMsg15:
        return FormWord(d.edit.mapCount);
    case kFMObjMsg31:
        ClickInTxLayoutColumnList(d.report, d.edit, row, d2 != 0);
        return 1;
    default:
        return 0;
    }
}

// The dialog's outcome reaches the report: OK (or the first pass of a report opened with its dialog)
// memorizes and applies the columns; anything else puts the shown columns back.
void applyLayout(ReportDefType* report, TxLayoutEdit& edit, int32_t result) {
    if (result != kOKButtonID && !report->inModifyDialog) {
        RestoreTxDictVisBits(report);
        return;
    }
    MemorizeEdListReportDict(report);
    TxLayoutApply(report, edit);
}

} // namespace

QString ListLayoutColumnTitle(const ReportDefType* report, const TxLayoutEdit& edit, int32_t row) {
    const TransDictEntry* e = TxLayoutEntryOfRow(const_cast<ReportDefType*>(report), edit, row);
    if (!e) {
        return QString();
    }
    if (e->customField) {
        // Custom columns follow one another in the dictionary: their order among them is the slot.
        int slot = 0;
        for (const TransDictEntry& other : report->transDict->entries) {
            if (&other == e) {
                break;
            }
            slot += other.customField ? 1 : 0;
        }
        return CustomDictGetLabelDirectIndex(slot);
    }
    return GetIndNSString(kListReportTitles, uint16_t(e->titleIndex));
}

bool ListReportLayoutDialog(ReportDefType* report) {
    auto d = std::make_shared<LayoutDialog>();
    d->report = report;
    if (!report || !SetupTxDictionaryMap(report, &d->edit)) {
        return true;
    }
    keepOfferedColumns(report, d->edit);
    ReportToTxLayoutEdit(report, &d->edit);
    SaveTxDictVisBits(report);
    FormBuildArgs args;
    args.tag(kListObjectKind)
        .binder(
            FODataBinder::dataBinderWithData(&TxLayoutEdit::listSelection, QStringLiteral("listSelection")));
    args.word(int32_t(kListStyle));
    const FormWinProc proc = [d](FormWinType*, int16_t message, FormObj*, int16_t id, FormWord d1,
                                 FormWord d2,
                                 FormWord d3) { return layoutProc(*d, message, id, d1, d2, d3); };
    int32_t result = 0;
    FormWinCreate(nullptr, kListLayoutForm, proc, FormDataRef::of(&d->edit), 0, report->window, 0, 0, report,
                  true, &result, std::move(args));
    applyLayout(report, d->edit, result);
    return true;
}

} // namespace reports
