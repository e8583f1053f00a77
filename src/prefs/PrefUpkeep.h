#pragma once

// Keeping the preferences consistent with the rest of the company: account deletion, purging of unused
// list entries, the sales-tax menu entry, and the start-up choices across a reopening of the file.

#include "core/base/AppServices.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class Prefs;

// An account was deleted: every account preference of the company that names it becomes 0, and so does
// every payroll account entry. Memory only; the next PrefsWriteAll stores it.
void PrefAccntDeleted(int16_t account);
void PrefAccntDeleted(Prefs& prefs, int16_t account);

// The lists whose entries the preferences name.
enum class PrefListKind { Accounts, Items, ShipMethods };
// The list's mark-used operation (with the purge state and connection of the caller): non-zero to go on.
using PrefMarkUsedFn = std::function<int(PrefListKind list, int16_t recNum)>;
// Marks the payroll accounts, the default sales-tax item and the default ship method as used; answers 0
// as soon as a marking does, otherwise the last marking's answer.
int PrefMarkUsedListItems(const PrefMarkUsedFn& markUsed);

// A user-interface item as the validators see it.
class PrefValidatedItem {
public:
    virtual ~PrefValidatedItem() = default;
    virtual int tag() const = 0;
    virtual bool canTakeTitle() const { return false; }
    virtual void setTitle(const QString&) {}
};

// The validator of the sales-tax payment entry (tag 232): titled by the company's country and enabled
// while no modal window runs.
class CanadaMenuManager {
public:
    static constexpr int kMenuTag = 232;
    static bool validateUserInterfaceItem(PrefValidatedItem& item);
    // The title for the country (2 = Canada).
    static QString titleForCountry(int16_t country);
};

// A deferred action that puts the two start-up choices back after an operation has reopened the file.
class WindowsRestorePrefsMsg : public TFAction {
public:
    WindowsRestorePrefsMsg(std::shared_ptr<Prefs> prefs, bool remindOnStart, bool putStandingOnStart);
    void processMsg() override;

    const std::shared_ptr<Prefs>& prefs() const { return prefs_; }
    void setPrefs(std::shared_ptr<Prefs> prefs) { prefs_ = std::move(prefs); }
    bool remindOnStart() const { return remindOnStart_; }
    void setRemindOnStart(bool v) { remindOnStart_ = v; }
    bool putStandingOnStart() const { return putStandingOnStart_; }
    void setPutStandingOnStart(bool v) { putStandingOnStart_ = v; }

private:
    std::shared_ptr<Prefs> prefs_;
    bool remindOnStart_;
    bool putStandingOnStart_;
};

// Before an operation that closes and reopens the company file: takes the live object's two start-up
// choices, turns both off for the reopening and queues their restoration for a later turn of the event
// loop.
void PrefsSuspendStartupChoices();

// Keeps derived upkeep in step with the live object: while installed, a change of sortEmpByLastName
// runs the employee-name remerge. Installs itself on the live object; a new live object needs a new call.
void PrefsInstallUpkeepObservers(std::function<void()> empNameRemerge);
