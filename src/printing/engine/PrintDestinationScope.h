#pragma once
// The print manager's destination for one job: set on entry, put back however the job ends.

#include "printing/engine/PrintMgr.h"

#include <cstdint>

class PrintDestinationScope {
public:
    explicit PrintDestinationScope(int32_t destination) : saved_(gPrintMgr->printDestination) {
        gPrintMgr->printDestination = destination;
    }
    ~PrintDestinationScope() {
        if (gPrintMgr)
            gPrintMgr->printDestination = saved_;
    }
    PrintDestinationScope(const PrintDestinationScope&) = delete;
    PrintDestinationScope& operator=(const PrintDestinationScope&) = delete;

private:
    int32_t saved_;
};
