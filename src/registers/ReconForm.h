#pragma once

// The reconciliation window as a form window: form 4100 built with position set 4100, or 4175 for a
// credit-balance account, run by ReconFormProc over the reconciliation's ReconData. Its two lists are
// the form's list objects, each drawn by a transaction-list object over the reconciliation's own live
// list, so a tick, Space or Return on a row stores the mark at once. The adjustment (4200), report
// prompt (8900) and card payment (8950) dialogs are modal form windows.
//
// ReconFormHost is the window side of ReconHost over these forms; the program's host adds printing and
// the payment window to it, tests their own answers.

#include "controls/FOTxl.h"
#include "forms/FormWin.h"
#include "registers/Recon.h"

#include <memory>

inline constexpr int16_t kReconAdjFormID = 4200;
inline constexpr int16_t kReconRptFormID = 8900;
inline constexpr int16_t kReconPayFormID = 8950;

// Objects of the window and of the dialogs the procedures set.
enum : int16_t {
    kReconPayLabel1 = 4112,
    kReconDepLabel1 = 4114,
    kReconPayLabel2 = 4116,
    kReconDepLabel2 = 4117,
    kReconSCLabel = 4105,
    kReconMarkedLabel = 4127,
    kReconClearedLabel = 4128,
    kReconDiffLabel = 4130,
    kReconDiffNote = 4131,
    kReconEndBalLabel = 4132,
    kReconGoToBtn = 4140,
    kReconMarkAllBtn = 4141,
    kReconUnmarkAllBtn = 4142,
    kReconLastRptBtn = 4143,
    kReconNowBtn = 51,
    kReconLeaveBtn = 52,
    kReconAdjMessage = 4201,
    kReconRptSame = 8901,
    kReconRptDiff = 8902,
    kReconRptNone = 8903,
    kReconRptSummary = 8904,
    kReconRptDetail = 8905,
    kReconRptText = 8907,
    kReconPayMessage = 8951,
};

class ReconFormHost : public ReconHost {
public:
    bool bringWindowForward() override;
    bool openWindow(std::unique_ptr<ReconData> data) override;
    void warn(int16_t number, int16_t object) override;
    void redraw(ReconData& data, int16_t object) override;
    void retitle(ReconData& data) override;
    void listsReloaded(ReconData& data) override;
    bool askAdjustment(ReconData& data, ReconAdjData& adj) override;
    bool askPayCard(ReconData& data, ReconPayCCData& pay) override;
    bool askReport(ReconData& data, ReconRptPrompt& prompt) override;
    void editTransaction(uint32_t lineRecNum, int16_t view) override;
};

// The open reconciliation window; nullptr when none is open.
FormWinType* ReconFindWindow();
// Opens the window of the reconciliation, which it owns from then on; nullptr when it could not be made.
FormWinType* ReconOpenFormWindow(std::unique_ptr<ReconData> data);
ReconData* ReconDataOf(const FormWinType* form);
// The transaction-list object of one of the window's lists.
FOTxl* ReconListTxl(const FormWinType* form, ReconSide side);

FormWord ReconFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                       FormWord d2, FormWord d3);

// The dialogs. Modal, they answer nullptr and leave the closing button in *result (51 for OK); not
// modal, they answer the window, which stays until it is closed.
FormWinType* ReconOpenAdjustment(ReconAdjData& adj, bool modal, int32_t* result);
FormWinType* ReconOpenReportPrompt(ReconRptPrompt& prompt, bool modal, int32_t* result);
FormWinType* ReconOpenPayCard(ReconPayCCData& pay, bool modal, int32_t* result);
FormWord ReconAdjFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                          FormWord d2, FormWord d3);
FormWord ReconRptPromptFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                                FormWord d2, FormWord d3);
FormWord ReconPayCCBillFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                                FormWord d2, FormWord d3);
