#pragma once

// What the core needs of the application shell and the open company document. The shell registers its real
// objects here at start-up and when a company opens; until then (and in tests) the defaults below answer.

#include "core/base/CrashHandler.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The open company document as the core sees it. The company document implements it and registers itself
// (AppServices::setCurrentDocument) while it is open; tests register stand-ins.
class CompanyDocInfo {
public:
    virtual ~CompanyDocInfo() = default;
    // Last path component of the company file (the debug log's header names it).
    virtual QString fileName() const = 0;
    // True when the open company is the sample company (its company preference says so).
    virtual bool isSampleData() const = 0;
};

namespace AppServices {
// The local date and time of the computer's clock. Tests fix it with setClock.
QDateTime now();
// The same instant as seconds since the epoch, without a local date and time when the clock is the system's.
int64_t nowSeconds();
// An empty function restores the system clock.
void setClock(std::function<QDateTime()> clock);

// The product's build version, shown in internal-error reports.
QString productVersion();

// A text from the application's main string table, keyed by the text itself; the key when absent.
QString localizedString(const QString& key);
// Installs the string table (the application's localised strings); an empty function restores the identity.
void setLocalizer(std::function<QString(const QString&)> localizer);

// A value of the user defaults (the program's settings), invalid when unset. The shell installs its user
// defaults; the default reader answers invalid for every key so that nothing outside the test changes
// behaviour.
QVariant userDefault(const QString& key);
void setUserDefaultsReader(std::function<QVariant(const QString&)> reader);

// The registered open document; nullptr when no company is open.
CompanyDocInfo* currentDocument();
// Registers the open document (not owned); nullptr when it closes.
void setCurrentDocument(CompanyDocInfo* doc);
// 12/15/2013 while the sample company is open.
std::optional<QDate> sampleCompanyToday();
} // namespace AppServices

// Scripting: while a scripting command runs, dialogs are suppressed and answer at once. An object that
// scripts can address is a TFScripting: it has a process-unique identifier and a name of its own.
class TFScripting {
public:
    static bool isExecuting();
    static void setExecuting(bool executing);
    static bool suppressAllDialogs() { return isExecuting(); }
    static void setSuppressAllDialogs(bool on) { setExecuting(on); }
    // "TFM-<process id>-<n>" with n = 1, 3, 5, ... over the process.
    static QString uniqueAppleScriptObjectID();
    // The file the last report of a script was printed to; empty when none.
    static void setSavedReportURL(const QString& path);
    static QString savedReportURL();
    // Where the print-to-file target writes a report while a script runs: "savedReport" in a new private
    // folder; empty when no folder could be made.
    static QString newSavedReportPath();
    // A new process counts from the start again (the identifiers and names of its objects).
    static void resetCounters();

    TFScripting();
    virtual ~TFScripting() = default;

    TFScripting* container() const { return container_; }
    void setContainer(TFScripting* container) { container_ = container; }
    const QString& containerProperty() const { return containerProperty_; }
    void setContainerProperty(const QString& key) { containerProperty_ = key; }
    const QString& uniqueID() const { return uniqueID_; }
    void setUniqueID(const QString& id) { uniqueID_ = id; }
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // The class name scripts know the object by.
    virtual QString scriptingClassName() const { return QStringLiteral("item"); }
    // The object as a script addresses it: its container's specifier, the key it is held under and its
    // identifier ("application" for an object without container).
    QString objectSpecifier() const;

    // Marks a scripting command for the lifetime of the object.
    class Scope {
    public:
        Scope() : previous_(isExecuting()) { setExecuting(true); }
        ~Scope() { setExecuting(previous_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool previous_;
    };

private:
    TFScripting* container_ = nullptr;
    QString containerProperty_;
    QString uniqueID_;
    QString name_;
};

// A deferred action: work that must not run inside the event that asked for it. Posting one appends it
// to the program's queue; the queue runs one action per turn of the event loop, oldest first, outside any
// modal run, and only while a company is open: with none open, the queued actions are dropped unrun.
// The queue owns its actions until they have run.
class TFAction {
public:
    virtual ~TFAction() = default;
    // Runs the action. The queue has already taken it off when this is called.
    virtual void processMsg() {}

    // Appends the action to the queue and schedules one handling of the queue (several posts in one turn
    // share it).
    static void post(std::unique_ptr<TFAction> action);
    // Runs actions from the front of the queue now: every one (also those posted while running) when all is
    // set, else exactly one. Answers how many remain.
    static std::size_t processPending(bool all);
    // Runs every queued action now; for callers that must flush the queue before they go on.
    static void processAllPending() { processPending(true); }
    static std::size_t pendingCount();
    // Schedules one handling of the queue on a later turn (once, however often it is called in one turn).
    static void postActionNotification();
};
