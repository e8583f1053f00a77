#pragma once

// What the printing engine needs of the print view that runs a device job. The view counts the pages in
// one pass, then runs the whole job again for every page it draws; it owns the device and its painter and
// gives the painter the drawing focus, scaled to 72 units per inch, before each pass. The engine reads the
// page being drawn and the alignment state, asks for the delayed print-failure alert and tells the view
// when the job's output must not reach the device.

#include <cstdint>

class PrintViewEngine {
public:
    virtual ~PrintViewEngine() = default;

    // Shows the pending print-failure alert (DelayedPrintFailMsg) after `delayMs`, on the main thread,
    // outside the drawing pass.
    virtual void postDelayedPrintAlert(int delayMs) = 0;
    // The job was cancelled or never started a page: nothing may reach a printer, a partial PDF goes.
    virtual void discardOutput() = 0;
    // Whether the device refused the page now asked for (the session's error state).
    virtual bool deviceFailed() const { return false; }
    // With mAllPagesInOneRun: the job ended a page and begins the next; false when the device refused it.
    virtual bool nextDevicePage() { return false; }

    int32_t mPageNumber = 0;        // the page being drawn, from 0
    bool mAlignLoaded = false;      // the alignment settings of the print window are loaded
    int32_t mMode = 0;              // what the view prints (5 a report)
    bool shrinkReportToFit = false; // the company's shrink-to-fit preference for reports
    // A missing form background was reported in this print (once for all its passes).
    bool backgroundMissingQueued = false;
    // The job draws every page in one run (a list): each page is output and each next page is asked of
    // the view, so a long list costs one run instead of one per page.
    bool mAllPagesInOneRun = false;
};
