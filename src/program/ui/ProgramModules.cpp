// The program's start-up modules, each given its functions in this one place.

#include "program/ui/ProgramStartUp.h"

#include "app/document/WinGlue.h"
#include "controls/LegacyToolbar.h"
#include "core/base/DateType.h"
#include "core/base/Exceptions.h"
#include "core/base/StartUp.h"
#include "core/base/Undo.h"
#include "exchange/PayrollForms.h"
#include "forms/FieldInfo.h"
#include "lists/kinds/ListKindHooks.h"
#include "payroll/editors/PayrollHooks.h"
#include "prefs/PrefGroups.h"
#include "printing/engine/DrawingObjects.h"
#include "registers/RegWindows.h"
#include "registers/ui/ReconHostQt.h"
#include "search/FindForm.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/CashBasis.h"
#include "transactions/txlist/TxListUpkeep.h"

namespace program {

namespace {

// A module whose initialiser answers false did not set itself up: the start-up stops.
void must(bool done, const char* name) {
    // Turns a false answer into an exception that carries the module's name, so the caller needs
    // no result to check. The name must be a Latin-1 literal.
    if (!done)
        ThrowRuntimeError(QStringLiteral("%1 did not set itself up").arg(QString::fromLatin1(name)));
}

} // namespace

// Program::start calls this before applicationWillFinishLaunching, once the services and hooks
// installed ahead of it are in place. The lambdas capture nothing, so they depend on no object's
// lifetime.
void ProvideStartupModules() {
    ModuleRegistry& modules = ModuleRegistry::shared();
    modules.provide("CQ_Init", [] { CQ_Init(); });
    modules.provide("DateInitMod", [] { DateInitMod(); });
    modules.provide("InitWindows", [] { InitWindows(); });
    modules.provide("ToolbarInitMod", [] { ToolbarInitMod(); });
    // Initialisers that answer a bool are wrapped in must(), here and for TxListInitMod,
    // FindInitMod and PrefsInit; without it a false answer would be dropped unnoticed.
    modules.provide("UndoInit", [] { must(UndoInit(), "UndoInit"); });
    modules.provide("EdListInitMod", [] { EdListInitMod(); });
    modules.provide("TransioInitMod", [] { TransioInitMod(); });
    // A module that has to be closed down passes its ending function as the third argument; the
    // transaction list and reconcile modules do the same.
    modules.provide(
        "TEditInitMod", [] { TEditInitMod(); }, [] { TEditTermMod(); });
    modules.provide(
        "TxListInitMod", [] { must(TxListInitMod(), "TxListInitMod"); }, [] { TxListTermMod(); });
    modules.provide("RegInitMod", [] { RegInitMod(); });
    modules.provide(
        "ReconInitMod", [] { ReconInitMod(); }, [] { ReconTermMod(); });
    modules.provide("FindInitMod", [] { must(search::FindInitMod(), "FindInitMod"); });
    modules.provide("PrefsInit", [] { must(PrefsInit(), "PrefsInit"); });
    modules.provide("TxlCreateInitMod", [] { TxlCreateInitMod(); });
    modules.provide("FormMgrInit", [] { FormMgrInit(); });
    modules.provide("TFPInitModule", [] {
        // The order matters: if this initialiser throws, the import requests are never hooked up
        // to a module that is not ready.
        TFPInitModule();
        // The payroll-forms program's import requests are taken from here on.
        exchange::InstallPayrollForms();
    });
}

} // namespace program
