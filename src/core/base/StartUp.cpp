/*
 * Runs the program's module initialisers phase by phase in the order of a fixed table and undoes
 * them in reverse. The table entries carry only names, phases and the awaiting mark; their
 * function pointers are null, so the functions must be handed to provide() before initPhase() runs
 * the phase. The initialised_ list links the two directions: initPhase appends each module that
 * succeeds, and termAll empties the list from the back.
 */
#include "core/base/StartUp.h"

#include "core/base/ErrorHandler.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace {

using P = StartupPhase;

// A module of an area not built yet: it has no function and is skipped.
constexpr bool kLater = true;

// The modules in start-up order.
constexpr StartupModule kModules[] = {
    {"CQ_Init", P::Early, nullptr, nullptr},
    {"DateInitMod", P::Early, nullptr, nullptr},
    {"InitWindows", P::Early, nullptr, nullptr},

    {"ToolbarInitMod", P::Modules, nullptr, nullptr},
    {"UndoInit", P::Modules, nullptr, nullptr},
    {"EdListInitMod", P::Modules, nullptr, nullptr},
    {"TransioInitMod", P::Modules, nullptr, nullptr},
    {"TEditInitMod", P::Modules, nullptr, nullptr},
    {"IncomeTaxInitMod", P::Modules, nullptr, nullptr, kLater},
    {"ReportInitMod", P::Modules, nullptr, nullptr, kLater},
    {"GraphsWinInitMod", P::Modules, nullptr, nullptr, kLater},
    {"RemindInitMod", P::Modules, nullptr, nullptr, kLater},
    {"PoListInitMod", P::Modules, nullptr, nullptr, kLater},
    {"TxListInitMod", P::Modules, nullptr, nullptr},
    {"RegInitMod", P::Modules, nullptr, nullptr},
    {"InvoiceInitMod", P::Modules, nullptr, nullptr, kLater},
    {"StyleInitMod", P::Modules, nullptr, nullptr, kLater},
    {"ReconInitMod", P::Modules, nullptr, nullptr},
    {"PayBillInitMod", P::Modules, nullptr, nullptr, kLater},
    {"ItemUpdInitMod", P::Modules, nullptr, nullptr, kLater},
    {"FinChrgInitMod", P::Modules, nullptr, nullptr, kLater},
    {"FindInitMod", P::Modules, nullptr, nullptr},
    {"SalesTaxInitMod", P::Modules, nullptr, nullptr, kLater},
    {"BudgetInitMod", P::Modules, nullptr, nullptr, kLater},
    {"ReportCenterInitMod", P::Modules, nullptr, nullptr, kLater},
    {"PrefsInit", P::Modules, nullptr, nullptr},
    {"TxlCreateInitMod", P::Modules, nullptr, nullptr},
    {"FormMgrInit", P::Modules, nullptr, nullptr},
    {"TFPInitModule", P::Modules, nullptr, nullptr, kLater},
    {"AddOnListInitMod", P::Modules, nullptr, nullptr, kLater},

    {"InitDiskIO", P::DiskIO, nullptr, nullptr, kLater},
};

// The result points into the constant table and stays valid for the whole run; an unknown name
// gives null.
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
    // Refusing unknown names shows up a misspelt module at once, where it would otherwise sit in
    // the list and never run.
    if (!findModule(name))
        return false;
    // Removing the earlier entry keeps at most one per name. Both functions are replaced together,
    // so providing again without a term function also drops the old one.
    std::erase_if(provided_, [&](const Provided& p) { return p.name == name; });
    provided_.push_back({name, std::move(init), std::move(term)});
    return true;
}

void ModuleRegistry::reset() {
    // Clears the lists without calling any term function; termAll has to come first if the modules
    // should be ended.
    provided_.clear();
    initialised_.clear();
}

// The pointer leads into a vector and is valid only until the next provide() or reset().
const ModuleRegistry::Provided* ModuleRegistry::provided(const std::string& name) const {
    auto it =
        std::find_if(provided_.begin(), provided_.end(), [&](const Provided& p) { return p.name == name; });
    return it == provided_.end() ? nullptr : &*it;
}

bool ModuleRegistry::hasFunction(const std::string& name) const {
    const Provided* p = provided(name);
    const StartupModule* m = findModule(name);
    // A provided entry hides the table entry completely: provided with an empty init, the module
    // counts as having no function.
    return p ? bool(p->init) : (m && m->init);
}

std::vector<std::string> ModuleRegistry::missingFunctions() const {
    std::vector<std::string> missing;
    for (const StartupModule& m : kModules)
        if (!m.awaitsArea && !hasFunction(m.name))
            missing.emplace_back(m.name);
    return missing;
}

bool ModuleRegistry::initPhase(StartupPhase phase) {
    // A forgotten module would leave its area unset for the whole run: refuse before anything runs.
    for (const StartupModule& m : kModules) {
        // Modules that await their area are not required to have a function, but one that has been
        // provided is still run by the second loop.
        if (m.phase != phase || m.awaitsArea || hasFunction(m.name))
            continue;
        // The table position goes along as a number: the first entry is 0, so DateInitMod would be
        // reported as 1.
        ErrorHandler(
            __FILE__, __LINE__, kStartupModuleMissing, int32_t(&m - kModules), 1,
            QStringLiteral("The start-up module %1 has no function.").arg(QString::fromUtf8(m.name)));
        // Nothing of this phase has run in this call, but modules from earlier phases may have,
        // and they are ended here.
        termAll();
        return false;
    }
    for (const StartupModule& m : kModules) {
        if (m.phase != phase)
            continue;
        const std::string name = m.name;
        // Makes a repeated call for the same phase harmless: modules already initialised are
        // passed over and only the remaining ones run.
        if (std::find(initialised_.begin(), initialised_.end(), name) != initialised_.end())
            continue;
        const Provided* p = provided(name);
        // A copy, not a reference, since an initialiser may itself call provide() and move or
        // erase the entry that p points to.
        std::function<void()> init = p ? p->init : (m.init ? std::function<void()>(m.init) : nullptr);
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
        // Tests for null rather than empty, because an exception with an empty message gives an
        // empty but non-null string and must still count as a failure.
        if (!failure.isNull()) {
            const auto index = int32_t(&m - kModules);
            // Reported before the clean-up, so this failure comes ahead of any raised while the
            // modules end.
            ErrorHandler(__FILE__, __LINE__, kStartupModuleFailed, index, 1,
                         QStringLiteral("%1 failed: %2").arg(QString::fromUtf8(m.name), failure.trimmed()));
            termAll();
            return false;
        }
        // Recorded only after success, so the term function of a module that failed halfway is not
        // called.
        initialised_.push_back(name);
    }
    return true;
}

void ModuleRegistry::termAll() {
    while (!initialised_.empty()) {
        const std::string name = initialised_.back();
        // Taken off the list before its term function runs, so a throw or a nested termAll()
        // cannot end the same module twice.
        initialised_.pop_back();
        // The functions are looked up now, not remembered from initialisation, so a provide() made
        // in between decides which term function runs.
        const Provided* p = provided(name);
        const StartupModule* m = findModule(name);
        std::function<void()> term = p ? p->term : (m && m->term ? std::function<void()>(m->term) : nullptr);
        if (!term)
            continue;
        // A standard exception is reported and the loop goes on, so one module that fails to end
        // does not keep the earlier ones from ending.
        try {
            term();
        } catch (const std::exception& e) {
            ErrorHandler(__FILE__, __LINE__, kStartupModuleFailed, 0, 1,
                         QStringLiteral("%1 failed to end: %2")
                             .arg(QString::fromStdString(name), QString::fromUtf8(e.what())));
        }
    }
}

// Kept out of line on purpose: the check is about what the compiler makes of separate functions.
[[gnu::noinline]] int32_t OptimizerCanary(int32_t a, int32_t b) {
    // Packs a into the high half and the low 16 bits of b into the low half: 153 x 65536 =
    // 10027008, plus 345 gives 10027353. The mask stops a negative b from spilling into the high
    // half: (1, -1) gives 131071. Unsigned arithmetic keeps the shift defined for any a.
    return int32_t((uint32_t(a) << 16) | (uint32_t(b) & 0xFFFF));
}

[[gnu::noinline]] int32_t OptimizerCanary2(int32_t x) {
    // Returns its argument unchanged, so the packed value has to survive being passed through a
    // second real call.
    return x;
}
