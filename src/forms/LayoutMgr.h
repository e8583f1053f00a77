#pragma once

// What a form build asks of the layout manager for a form that has no position set: the objects are
// handed over one by one and placed together at the end. The layout manager itself registers here when it
// starts; until then such forms keep the rectangles the build gave them.

#include "core/CarbonResourceMgr.h"

#include <cstdint>

class FormMgr;
class FormObj;

class LayoutMgr {
public:
    virtual ~LayoutMgr() = default;

    // The registered layout manager; nullptr when none is.
    static LayoutMgr* sharedInstance();

    virtual void setHFormMgr(FormMgr* fm) = 0;
    virtual void newForm() = 0;
    virtual void addFormObj(FormObj* object) = 0;
    // A layout directive of the form: the item kind and the reading position just after it, which the
    // manager moves past the directive's payload. A group opened by a nested form has no resource.
    virtual void op(int16_t kind, CarbonResourceMgr::Resource* resource) = 0;
    virtual void layoutForm(int16_t width, int16_t height) = 0;
    virtual void reset() = 0;
};

// Registers a layout manager (not owned) and answers the previous one; nullptr leaves none.
LayoutMgr* SetLayoutMgr(LayoutMgr* manager);
