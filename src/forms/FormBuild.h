#pragma once

// Building a form from its compiled resources: the state of one build, the object kind each form item
// creates, and the rules that turn a position record into an object's rectangle.

#include "forms/FieldInfo.h"

#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class FormObj;
struct FormViewRes;

// The state of one build. A nested build starts from a copy of its parent's and hands nothing back.
struct BuildState {
    int16_t itemKind = 0;
    QRectF objRect;
    QRectF prevRect;
    uint32_t statusFlags = 0; // bit 0: created hidden
    uint32_t labelStyle = 0;
    int16_t just = 4; // 4: the field type's own justification
    bool dropButton = false;
    bool zoomable = false;
    bool notResizable = false;
    int16_t savedBkgndFg = -1, savedBkgndBk = -1;
    FOColor labelColor; // use 0, both numbers -1
    bool afterButton = false;
    int16_t borderStyle = 4;
    std::shared_ptr<FormObj> openTabSet; // held by the build, never across builds
    int16_t currentTab = -1;
    bool inTab = false;
    QString nibName;
    QString controllerClass;
};

// The object kind (the factory's argument) a form item of that kind creates; 15 for none.
int16_t FormItemObjKind(int16_t itemKind);

// The rectangle of a position record: positive edges are absolute, 0 takes the previous rectangle's,
// negative left and top are gaps after it (3 more after a button that asks for a gap). A negative width
// or height is reported as a continuable internal error and answers none, so the build fails.
std::optional<QRectF> FormRect2ClientRect(const FormViewRes& pos, const QRectF& prev, bool afterButton);

// Buttons, check boxes and radio buttons take the standard height of their control. A top of -10000
// aligns the object's bottom with the previous rectangle's. Some icon buttons keep their own height.
QRectF FormStandardHeight(int16_t itemKind, int16_t objID, int16_t posTop, const QRectF& rect,
                          const QRectF& prev);
