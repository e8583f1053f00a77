#pragma once
// A register grid on a test company: a scroll bar that does nothing, and the checking account's register
// (account 1, in date order with running balances) opened on a connection.

#include "forms/ListObj.h"
#include "registers/RegFrames.h"
#include "registers/RegObj.h"
#include "transactions/txlist/TCrit.h"

#include <memory>

namespace regtest {

class NullBar : public ListScrollBar {
public:
    void setRange(int32_t, int32_t, int32_t) override {}
    void setPosition(int32_t) override {}
    QRectF frame() const override { return QRectF(0, 0, 15, 0); }
    void setFrame(const QRectF&) override {}
    void setVisible(bool) override {}
    double scrollerWidth() const override { return 15; }
    void close() override {}
};

// The register keeps its own copy of the criteria.
inline std::unique_ptr<RegObj> OpenCheckingRegister(store::TFCoreDataAccess* connection, RegProc proc,
                                                    QRectF rect = QRectF(0, 0, 700, 600),
                                                    TFWindowRef window = nullptr) {
    TCritType crit;
    crit.accntCrit.crit = 1;
    crit.sortBy = 10;
    crit.registerMode = true;
    RegObjCreateArgs args;
    args.window = window;
    args.rect = rect;
    args.accnt = 1;
    args.crit = &crit;
    args.frameID = RegRegisterBuiltIns();
    args.connection = connection;
    args.scrollBar = [](TFWindowRef, uint32_t) { return std::make_unique<NullBar>(); };
    args.regProc = std::move(proc);
    return RegObjCreate(std::move(args));
}

} // namespace regtest
