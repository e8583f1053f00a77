#pragma once

// The view a drawn list (a list object's, a table's or a register's) draws through: the control's
// viewer when it has one, and the form window's keyness and first responder.

#include "forms/ListObj.h"

class FOControlCommon;

class FOControlListView : public ListObjView {
public:
    explicit FOControlListView(FOControlCommon& owner) : owner_(owner) {}
    bool isHidden() const override;
    void setHidden(bool hidden) override;
    void setNeedsDisplay(const QRectF& rect) override;
    bool isWindowKey() const override;
    void makeFirstResponder() override;
    void focusRingNeedsDisplay() override {}
    QObject* object() const override;

private:
    FOControlCommon& owner_;
};
