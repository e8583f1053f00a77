#pragma once

// The report windows on the saved desktop: each open report that may come back leaves a kind-38 command
// when the desktop is saved, and answers window message 25 with one.

#include "app/document/WinGlue.h"

class BatchCommand;
struct TFNotice;
namespace store {
class TFCoreDataAccess;
}

// What a report window does with a notice it subscribed to: records itself when the desktop is saved.
void RptWindNotifyProc(const TFNotice& notice, TFWindowRef window);
// The answer to message 25: a command that reopens the window (null for one kept off the desktop). It
// lives until the next call.
BatchCommand* RptWindowBatchCommand(TFWindowRef window, store::TFCoreDataAccess* access);

// Subscribes the report windows to the desktop's save notice; once at start-up.
void InstallReportDesktop();
