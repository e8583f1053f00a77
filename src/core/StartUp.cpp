/*
 * Starts the program's modules phase by phase in a fixed table order and ends them in reverse.
 * Modules register their functions by name through provide; initPhase runs those of one phase and
 * records each success, and termAll works back through that record. A failing start-up function is
 * reported, everything started so far is ended and initPhase returns false. Registration has to
 * come before the phase that needs it. Two small functions at the end serve a check on compiled
 * code.
 */
#include "core/StartUp.h"

#include "core/ErrorHandler.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace {

using P = StartupPhase;

// The modules in start-up order. A module that exists puts its functions in its row.
constexpr StartupModule kModules[] = {
    {"CQ_Init", P::Early, nullptr, nullptr},
    {"DateInitMod", P::Early, nullptr, nullptr},
    {"InitWindows", P::Early, nullptr, nullptr},

    {"ToolbarInitMod", P::Modules, nullptr, nullptr},
    {"UndoInit", P::Modules, nullptr, nullptr},
    {"EdListInitMod", P::Modules, nullptr, nullptr},
    {"TransioInitMod", P::Modules, nullptr, nullptr},
    {"TEditInitMod", P::Modules, nullptr, nullptr},
    {"IncomeTaxInitMod", P::Modules, nullptr, nullptr},
    {"ReportInitMod", P::Modules, nullptr, nullptr},
    {"GraphsWinInitMod", P::Modules, nullptr, nullptr},
    {"RemindInitMod", P::Modules, nullptr, nullptr},
    {"PoListInitMod", P::Modules, nullptr, nullptr},
    {"TxListInitMod", P::Modules, nullptr, nullptr},
    {"RegInitMod", P::Modules, nullptr, nullptr},
    {"InvoiceInitMod", P::Modules, nullptr, nullptr},
    {"StyleInitMod", P::Modules, nullptr, nullptr},
    {"ReconInitMod", P::Modules, nullptr, nullptr},
    {"PayBillInitMod", P::Modules, nullptr, nullptr},
    {"ItemUpdInitMod", P::Modules, nullptr, nullptr},
    {"FinChrgInitMod", P::Modules, nullptr, nullptr},
    {"FindInitMod", P::Modules, nullptr, nullptr},
    {"SalesTaxInitMod", P::Modules, nullptr, nullptr},
    {"BudgetInitMod", P::Modules, nullptr, nullptr},
    {"ReportCenterInitMod", P::Modules, nullptr, nullptr},
    {"PrefsInit", P::Modules, nullptr, nullptr},
    {"TxlCreateInitMod", P::Modules, nullptr, nullptr},
    {"FormMgrInit", P::Modules, nullptr, nullptr},
    {"TFPInitModule", P::Modules, nullptr, nullptr},
    {"AddOnListInitMod", P::Modules, nullptr, nullptr},

    {"InitDiskIO", P::DiskIO, nullptr, nullptr},
};

// An exact, case-sensitive match; null means the name isn't in the table.
const StartupModule* findModule(const std::string& name) {
    auto it = std::find_if(std::begin(kModules), std::end(kModules),
                           [&](const StartupModule& m) { return name == m.name; });
    return it == std::end(kModules) ? nullptr : &*it;
}

} // namespace

std::span<const StartupModule> StartupModuleTable() {
    return kModules;
}

ModuleRegistry& ModuleRegistry::shared() {
    static ModuleRegistry registry;
    return registry;
}

bool ModuleRegistry::provide(const std::string& name, std::function<void()> init,
                             std::function<void()> term) {
    // Unknown names are refused because initPhase walks the table and would never reach them.
    if (!findModule(name))
        return false;
    // Registering a name again replaces the earlier functions, so a name has at most one entry.
    std::erase_if(provided_, [&](const Provided& p) { return p.name == name; });
    provided_.push_back({name, std::move(init), std::move(term)});
    return true;
}

// Forgets the started modules without running their end functions; call termAll first if those
// must run.
void ModuleRegistry::reset() {
    provided_.clear();
    initialised_.clear();
}

const ModuleRegistry::Provided* ModuleRegistry::provided(const std::string& name) const {
    auto it =
        std::find_if(provided_.begin(), provided_.end(), [&](const Provided& p) { return p.name == name; });
    return it == provided_.end() ? nullptr : &*it;
}

bool ModuleRegistry::initPhase(StartupPhase phase) {
    for (const StartupModule& m : kModules) {
        if (m.phase != phase)
            continue;
        const std::string name = m.name;
        // Makes a repeated call for the same phase harmless: modules already started are passed
        // over.
        if (std::find(initialised_.begin(), initialised_.end(), name) != initialised_.end())
            continue;
        const Provided* p = provided(name);
        // A registered entry hides the table row even if its init is empty. The function is
        // copied, so it stays valid if the module calls provide while starting.
        std::function<void()> init = p ? p->init : (m.init ? std::function<void()>(m.init) : nullptr);
        // A module without a function isn't recorded, so its end function won't run and a later
        // call can still start it.
        if (!init)
            continue;
        QString failure;
        try {
            init();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown failure");
        }
        // Tests for null rather than empty, so an exception with an empty message still counts as
        // a failure.
        if (!failure.isNull()) {
            // The row's position in the table, counted from 0: DateInitMod is 1.
            const auto index = int32_t(&m - kModules);
            ErrorHandler(__FILE__, __LINE__, kStartupModuleFailed, index, 1,
                         QStringLiteral("%1 failed: %2").arg(QString::fromUtf8(m.name), failure.trimmed()));
            // The module that failed isn't recorded yet, so its own end function isn't called.
            // Modules from earlier phases are ended too.
            termAll();
            return false;
        }
        initialised_.push_back(name);
    }
    return true;
}

void ModuleRegistry::termAll() {
    while (!initialised_.empty()) {
        const std::string name = initialised_.back();
        // Removed before its end function runs, so a module that throws, or calls termAll again,
        // isn't ended twice.
        initialised_.pop_back();
        const Provided* p = provided(name);
        const StartupModule* m = findModule(name);
        std::function<void()> term = p ? p->term : (m && m->term ? std::function<void()>(m->term) : nullptr);
        if (!term)
            continue;
        try {
            term();
        } catch (const std::exception& e) {
            // The failure is reported and the loop goes on, so one module can't keep those started
            // before it from ending.
            ErrorHandler(__FILE__, __LINE__, kStartupModuleFailed, 0, 1,
                         QStringLiteral("%1 failed to end: %2")
                             .arg(QString::fromStdString(name), QString::fromUtf8(e.what())));
        }
    }
}

// Kept out of line on purpose: the check is about what the compiler makes of separate functions.
[[gnu::noinline]] int32_t OptimizerCanary(int32_t a, int32_t b) {
    // Packs a into the upper and b into the lower 16 bits: 1 and 2 give 65538. The mask stops a
    // negative b from filling the upper half, so 1 and -1 give 0x0001FFFF, and shifting as
    // unsigned avoids signed overflow.
    return int32_t((uint32_t(a) << 16) | (uint32_t(b) & 0xFFFF));
}

// Hands its argument back unchanged; noinline keeps the body from being merged into the caller.
[[gnu::noinline]] int32_t OptimizerCanary2(int32_t x) {
    return x;
}
