#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The module initialisers of the start-up. Their order is fixed: a module registers its notice
// procedures, batch-command handlers and registries, and later modules rely on earlier ones.

enum class StartupPhase {
    Early,   // drawing layer, dates, window glue: before any module
    Modules, // the modules of the program
    DiskIO,  // disk input and output, after the modules
};

// One module: its name and its functions. The program's start-up supplies the functions of every module
// whose area is built; a module of an area not built yet is marked so and skipped.
struct StartupModule {
    const char* name;
    StartupPhase phase;
    void (*init)();
    void (*term)();
    bool awaitsArea = false;
};

// Every module in start-up order.
std::span<const StartupModule> StartupModuleTable();

class ModuleRegistry {
public:
    static ModuleRegistry& shared();

    // Provides (or replaces) a module's functions at run time; false when the name is not in the table.
    bool provide(const std::string& name, std::function<void()> init, std::function<void()> term = {});
    // Forgets what provide gave, and which modules ran (tests).
    void reset();

    // Runs the initialiser of every module of the phase, once each, in table order. A module whose area is
    // built but that has no function stops the start-up before anything of the phase runs (an internal
    // error naming it). When one fails (throws), the failure goes to the error service, every module
    // initialised so far is ended in reverse order, and the answer is false.
    bool initPhase(StartupPhase phase);
    // Ends the initialised modules in reverse order.
    void termAll();

    // True when the module has an initialiser, from the table or provided.
    bool hasFunction(const std::string& name) const;
    // The modules whose area is built that have no initialiser, in table order.
    std::vector<std::string> missingFunctions() const;

    // Names of the modules initialised, in the order they ran.
    const std::vector<std::string>& initialised() const { return initialised_; }

private:
    struct Provided {
        std::string name;
        std::function<void()> init;
        std::function<void()> term;
    };
    const Provided* provided(const std::string& name) const;

    std::vector<Provided> provided_;
    std::vector<std::string> initialised_;
};

// Location code of a failed module initialiser in internal-error reports.
inline constexpr int16_t kStartupModuleFailed = 2010;
inline constexpr int16_t kStartupModuleMissing = 2011;

// The start-up's check that the compiler kept two plain integer steps intact: the program refuses to run
// (status 43) when OptimizerCanary2(OptimizerCanary(153, 345)) is not 10027353.
int32_t OptimizerCanary(int32_t a, int32_t b);
int32_t OptimizerCanary2(int32_t x);
inline constexpr int32_t kOptimizerCanaryExpected = 10027353;
inline constexpr int kOptimizerCanaryExitStatus = 43;
