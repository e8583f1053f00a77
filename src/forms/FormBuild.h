#pragma once

// Building a form from its compiled resources: the state of one build, the object kind each form item
// creates, and the rules that turn a position record into an object's rectangle.

#include "forms/FieldInfo.h"

#include <QRectF>
#include <QString>

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class FODataBinder;
class FormObj;
class PickList;
struct FormViewRes;

// The caller's arguments of a build, one group per data-bearing item in form order: a tag, then the
// values the item takes. Typed, so that a value of the wrong kind is found, not misread.
class FormBuildArgs {
public:
    enum class Type { Tag, Word, Binder, Procedure, PickList, Criteria, SubFormData, Args };
    struct Arg {
        explicit Arg(Type t, int32_t w = 0) : type(t), word(w) {}
        Type type = Type::Word;
        int32_t word = 0; // a tag or a number
        std::shared_ptr<FODataBinder> binder;
        std::shared_ptr<PickList> pickList;
        std::shared_ptr<FormBuildArgs> args;
        std::any value; // a procedure, criteria or sub-form data
    };

    FormBuildArgs& tag(int16_t t) { return push(Arg(Type::Tag, t)); }
    FormBuildArgs& word(int32_t v) { return push(Arg(Type::Word, v)); }
    FormBuildArgs& binder(std::shared_ptr<FODataBinder> b);
    FormBuildArgs& procedure(std::any proc) { return pushValue(Type::Procedure, std::move(proc)); }
    FormBuildArgs& pickList(std::shared_ptr<PickList> list);
    FormBuildArgs& criteria(std::any crit) { return pushValue(Type::Criteria, std::move(crit)); }
    FormBuildArgs& subFormData(std::any data) { return pushValue(Type::SubFormData, std::move(data)); }
    FormBuildArgs& args(FormBuildArgs nested);

    // Starts the next group when its tag is one of the accepted ones; a mismatch or the end of the list
    // consumes nothing and answers false.
    bool beginGroup(const std::vector<int16_t>& accepted);
    // The next value of the group when it is of that type; otherwise none and nothing consumed.
    std::optional<int32_t> takeWord();
    std::optional<std::shared_ptr<FODataBinder>> takeBinder();
    std::optional<std::shared_ptr<PickList>> takePickList();
    std::optional<std::shared_ptr<FormBuildArgs>> takeArgs();
    std::optional<std::any> takeValue(Type type); // procedure, criteria or sub-form data

    bool atEnd() const { return next_ >= args_.size(); }

private:
    FormBuildArgs& push(Arg a) {
        args_.push_back(std::move(a));
        return *this;
    }
    FormBuildArgs& pushValue(Type type, std::any v);
    const Arg* peek(Type type) const;
    std::vector<Arg> args_;
    size_t next_ = 0;
};

// The tags an item's argument group may start with; empty for items that take no arguments. An edit
// field (kind 2) is tagged with its field type, known only from its payload.
std::vector<int16_t> FormItemAcceptedTags(int16_t itemKind, int16_t fieldType = 0);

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
