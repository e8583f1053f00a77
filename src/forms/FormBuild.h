#pragma once

// Building a form from its compiled resources: the state of one build, the object kind each form item
// creates, and the rules that turn a position record into an object's rectangle.

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "forms/FieldInfo.h"

#include <QRectF>
#include <QString>

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class FODataBinder;
class FormMgr;
class FormObj;
class PickList;
class QObject;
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
    QObject* firstKeyView = nullptr;
    QObject* lastKeyView = nullptr;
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

// What the window item asks for when it creates the form's window.
struct FormWindowRequest {
    int16_t windowID = 0;
    bool zoomable = false;
    bool notResizable = false;
    bool modal = false;
    QString title;
    QString nibName;
    QString controllerClass;
};

// The form window a build fills, as the build sees it. A nested sub-form is built without one.
class FormBuildWindow {
public:
    virtual ~FormBuildWindow() = default;
    virtual int16_t windowID() const = 0;
    // The platform window; nullptr until the window item created it.
    virtual TFWindowRef window() const = 0;
    // Creates the platform window (the window item); false when it cannot be made, which fails the build.
    virtual bool createFormWindow(const FormWindowRequest& request) = 0;
    // A window controller that hosts the form sets the title itself.
    virtual bool controllerOwnsForm() const { return false; }
    virtual void setTitle(const QString& title) = 0;
    virtual void setPositionSetID(int16_t id) = 0;
    // The view the focus moves to after `view` in the window's key-view loop.
    virtual void setNextKeyView(QObject* view, QObject* next) = 0;
};

// A tab set as the build fills it: tabs are added in order, each object made while a tab is current goes
// onto that tab, and the set is closed by the end item.
class FormTabSetTarget {
public:
    virtual ~FormTabSetTarget() = default;
    // Empty titles are none.
    virtual void addTab(int16_t tabID, int16_t color, const QString& lTitle, const QString& cTitle,
                        const QString& rTitle, const std::any& proc) = 0;
    virtual void addObjToTab(int16_t tabID, FormObj* object) = 0;
    virtual void endSet() = 0;
};

// Builds the form `formID` into the manager (and the window, when there is one) with the position set
// `posID`: 0 or the form id may be missing (the layout manager then places the objects), another id may
// not. `state` (may be null) is copied and the build starts from the copy. False when the build failed; a
// fault in the resource or the arguments is reported as a continuable internal error, the objects made so
// far stay with the manager, and the caller must not show the form.
bool BuildFormFromResource(FormBuildWindow* window, FormMgr* fm, int16_t formID, int16_t posID,
                           const BuildState* state, int16_t width, int16_t height, FormBuildArgs& args);

// The build loop over a 'FORM' reading position and, when there is one, a 'FRCT' reading position.
bool BuildObjsFromResource(FormBuildWindow* window, FormMgr* fm, int16_t formID, int16_t windowID, bool modal,
                           CarbonResourceMgr::Resource form, const CarbonResourceMgr::Resource* frct,
                           const BuildState* state, int16_t width, int16_t height, FormBuildArgs& args);

// The background object under a rectangle: the last of the leading background borders of the form that
// meets it; none when none does.
std::shared_ptr<FormObj> FormWinGetBkgndObj(const FormMgr* fm, const QRectF& rect);

// The criteria list of a criteria field: kind 21 loads the default list of edit list `id` for the view,
// kinds 76 and 77 the resource `id` of that type. Empty when it cannot be loaded.
std::any FormBuildLoadCriteria(int16_t itemKind, int16_t id, int16_t viewOrType);
