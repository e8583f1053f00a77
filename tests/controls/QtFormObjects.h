#pragma once

// The form engine over Qt widgets with the program's simple, drawn, list and pick-list objects, for the
// length of one test: the viewer factory and object creators in place before are put back at its end
// (and the window host forgotten). A test registers its own further objects after making it.

#include "FormTestSupport.h"

#include "controls/FODrawn.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOList.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"

#include <array>

class ScopedQtFormObjects {
public:
    ScopedQtFormObjects() {
        InitFormEngineOnce();
        InstallWindowGlueUI();
        InstallFormsUI();
        previousViewers_ = GetFormViewerFactory();
        for (int16_t kind = 0; kind < kFormObjKindCount; ++kind) {
            previousCreators_[size_t(kind)] = SetFormObjCreator(kind, {});
            SetFormObjCreator(kind, previousCreators_[size_t(kind)]);
        }
        InstallQtFormViewers();
        InstallQtControlViewers();
        InstallQtPickViewers();
        InstallEditFieldCreators();
        RegisterSimpleFormObjects();
        RegisterDrawnFormObjects();
        RegisterListFormObject();
        RegisterPickFormObject();
    }
    ~ScopedQtFormObjects() {
        for (int16_t kind = 0; kind < kFormObjKindCount; ++kind)
            SetFormObjCreator(kind, std::move(previousCreators_[size_t(kind)]));
        SetFormViewerFactory(previousViewers_);
        SetFormWindowHost(nullptr);
    }
    ScopedQtFormObjects(const ScopedQtFormObjects&) = delete;
    ScopedQtFormObjects& operator=(const ScopedQtFormObjects&) = delete;

private:
    FormViewerFactory previousViewers_;
    std::array<FormObjCreator, kFormObjKindCount> previousCreators_;
};
