// The transaction engine's modules in the program's start-up order: the transaction I/O module (the
// address marker and the link amounts) and the transaction-edit module (the view registry).

#include "core/StartUp.h"
#include "transactions/TransIO.h"
#include "transactions/TransView.h"

namespace {

const bool provided = [] {
    ModuleRegistry& modules = ModuleRegistry::shared();
    modules.provide("TransioInitMod", TransioInitMod);
    modules.provide("TEditInitMod", TEditInitMod, TEditTermMod);
    return true;
}();

} // namespace
