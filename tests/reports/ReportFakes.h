/*
 * Lets report creation, regeneration and closing run without a screen. Creating a window makes a
 * plain QObject and maps it to its report; its messages reach a static procedure, which finds the
 * fake through current() and the report through the map. LiveReport builds a ready report on top
 * of this, and FiscalBegin changes a preference for the length of a scope. The registration and
 * current() are process-wide, so use one fake at a time.
 */
#pragma once

// A report window without widgets: it records what creation and regeneration ask of it, and its window is
// a glue window whose procedure hands message 24 to the report and counts close requests.

#include "app/document/WinGlue.h"
#include "prefs/Prefs.h"
#include "reports/axes/SummaryRecalc.h"
#include "reports/engine/ReportManager.h"
#include "transactions/txlist/TCrit.h"

#include <QCoreApplication>
#include <QObject>

#include <map>
#include <memory>
#include <vector>

class FakeReportWindowing : public ReportWindowing {
public:
    FakeReportWindowing() { SetReportWindowing(this); }
    ~FakeReportWindowing() override {
        SetReportWindowing(nullptr);
        current() = nullptr;
        // Frees the reports still in the map; disposed ones were erased from it and are not
        // deleted again.
        for (auto& [window, report] : reports)
            delete report;
    }

    bool createWindow(ReportDefType* report, int16_t, const QString& title, bool) override {
        auto window = std::make_unique<QObject>();
        auto extra = std::make_unique<WinExtra>();
        extra->proc = &FakeReportWindowing::proc;
        extra->windowType = kWinTypeReport;
        AttachWinExtra(window.get(), std::move(extra));
        report->window = window.get();
        reports[window.get()] = report;
        titles.push_back(title);
        windows.push_back(std::move(window));
        current() = this;
        // failWindow changes only the result: the window and its map entry exist by now.
        return !failWindow;
    }
    bool createViewer(ReportDefType* report, bool show) override {
        ++viewers;
        shown = show;
        if (failViewer) {
            // The report goes to RptDestroy before the failure is returned, so a caller should not
            // count on it afterwards.
            RptDestroy(report);
            return false;
        }
        return true;
    }
    void createButtonBar(ReportDefType*) override {}
    bool reLayout(ReportDefType*) override {
        ++layouts;
        return true;
    }
    void refresh(ReportDefType*, bool rebuildRows) override { refreshes.push_back(rebuildRows); }
    void autoPosition(ReportDefType*) override {}
    void redraw(ReportDefType*) override { ++redraws; }
    void updateInspectors(ReportDefType*) override {}
    void disposeWindow(ReportDefType* report) override {
        // The window procedure frees the report.
        ++disposed;
        // Must come before the delete, as the key is read from the report.
        reports.erase(report->window);
        delete report;
    }
    void closeInspectorsIfNoReports() override {}
    void checkReportPrefs(ReportDefType*) override {}

    ReportDefType* reportOf(TFWindowRef window) const {
        auto it = reports.find(window);
        return it == reports.end() ? nullptr : it->second;
    }

    // The window procedure is a plain function with no object of its own, so it reaches the fake
    // through this. Returning a reference lets callers set it.
    static FakeReportWindowing*& current() {
        static FakeReportWindowing* windowing = nullptr;
        return windowing;
    }

    static WinWord proc(TFWindowRef window, int16_t message, WinWord, WinWord, TFDefWindowProc) {
        FakeReportWindowing* self = current();
        if (!self)
            return 0;
        if (message == kWMRegenerate) {
            ++self->regenMessages;
            // A message for a window whose report is gone is counted but has no other effect.
            if (ReportDefType* report = self->reportOf(window))
                HandleRptRegenMsg(report);
        } else if (message == kWMClose) {
            ++self->closeMessages;
            if (ReportDefType* report = self->reportOf(window))
                self->disposeWindow(report);
        }
        return 0;
    }

    std::map<TFWindowRef, ReportDefType*> reports;
    // Disposed windows stay here until the fake is destroyed, so their addresses remain valid.
    std::vector<std::unique_ptr<QObject>> windows;
    std::vector<QString> titles;
    std::vector<bool> refreshes;
    bool failWindow = false;
    bool failViewer = false;
    bool shown = false;
    int viewers = 0, layouts = 0, redraws = 0, disposed = 0, regenMessages = 0, closeMessages = 0;
};

// Runs the queued window messages.
inline void RunQueuedMessages() {
    // Handling one message may queue another, so several passes are made, with a fixed limit.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A shown report whose client counts recalculations and regenerations.
struct LiveReport {
    FakeReportWindowing windowing;
    // Freed by the windowing's destructor through its map, so LiveReport does not delete it.
    ReportDefType* report = new ReportDefType;
    int recalcs = 0, regens = 0;
    LiveReport() {
        RptMgrAllocReportEssentials(report);
        windowing.createWindow(report, 0, QString(), false);
        // Captures this, so a LiveReport must not be copied or moved.
        RptSetCallback(report, [this](ReportDefType*, int16_t message, long, long) {
            recalcs += message == kRptMsgRecalcDone;
            regens += message == kRptMsgRegenStarts;
        });
        // A summary report: its recalculation runs the summary steps the module start fills in.
        RptRegisterSummary();
        report->reportClass = 1;
        report->rptProc = [](ReportDefType*, int16_t, intptr_t, intptr_t) -> int32_t { return 1; };
        report->critEdit = TCritEditNew();
    }
};

// The company's first fiscal month for one test.
class FiscalBegin {
public:
    // The old month is read before the body sets the new one, so nested scopes unwind correctly.
    explicit FiscalBegin(int16_t month) : old_(PrefGetPref()->fiscalBegin()) {
        PrefGetPref()->setFiscalBegin(month);
    }
    ~FiscalBegin() { PrefGetPref()->setFiscalBegin(old_); }

private:
    int16_t old_;
};
