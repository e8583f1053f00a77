/*
 * Connects the edit windows of the smaller lists to the list engine through one form procedure,
 * which picks a handler by list and passes it the message. On the open message a handler finds the
 * view's edit buffer, ties its members to the form's fields with binders and answers the new
 * window, or 0 if there is none. Later messages carry that window, from which the handler finds
 * the view again to set titles, enable fields and redraw. The state lives in the view's buffer and
 * record number; a record number above 0 means an existing entry. The procedure and the warning
 * hooks are installed while static objects are set up, whereas the services for entering memorized
 * transactions need their own install call.
 */
#include "entries/ListKindForms.h"

#include "controls/FOPick.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "entries/EdListEditForm.h"
#include "entries/WholeTransForms.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListClass.h"
#include "lists/kinds/EdListCustVendTypes.h"
#include "lists/kinds/EdListFlatKinds.h"
#include "lists/kinds/EdListJobTypes.h"
#include "lists/kinds/EdListMReports.h"
#include "lists/kinds/EdListMTrans.h"
#include "lists/kinds/EdListTerms.h"
#include "lists/kinds/EdListToDo.h"
#include "lists/kinds/ListKindHooks.h"
#include "transactions/engine/MTransEnter.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <initializer_list>
#include <type_traits>

namespace {

// The message group formWarning uses; formWarningIn gets its group from the caller instead.
constexpr int16_t kWarnGroup = 2000;
// Window titles by number, with separate numbers for a new and an existing entry: a class has 2
// when new and 26 when existing.
constexpr int16_t kTitles = 1550;
constexpr int16_t kToDoTitles = 6150;
constexpr int16_t kFrequencyNames = 5400; // by frequency code + 1
constexpr int16_t kEntryTexts = 5450;     // 1: no group
constexpr int16_t kInactiveBox = 153;
constexpr int16_t kNoticeListChanged = 11;

// Objects of the forms beside those the lists name.
constexpr int16_t kNTypeObjSubBox = 1702;
constexpr int16_t kNTypeObjParent = 1703;
constexpr int16_t kToDoObjDone = 14303;
constexpr int16_t kMTransObjFreqLabel = 4814;
constexpr int16_t kMTransObjNextLabel = 4815;
constexpr int16_t kMTransObjSecondLabel = 4816;
constexpr int16_t kMTransObjGroupLabel = 4817;
constexpr int16_t kMTransObjNumLeftLabel = 4810;
constexpr int16_t kMTransObjNumLeft = 4811;
constexpr int16_t kMTransObjDaysLabel = 4812;
constexpr int16_t kMTransObjDays = 4813;
constexpr int16_t kMTransObjCalendar = 695;
constexpr int16_t kMTransForm = 4800;
// Position set used in place of the form's own when the frequency is twice a month and the second
// date has to show.
constexpr int16_t kMTransTwiceMonthlyPositions = 4881;
constexpr int16_t kGroupDateForm = 9300;
constexpr int16_t kGroupDateLabel = 9301;

using editform::arg;
using editform::enable;
using editform::formOf;
using editform::show;

using editform::editOf;

// Keeps the buffer's static type up to this point so that FormDataRef::of sees the same type the
// binders were made for. Callers check the buffer and extra for null first.
template <class Edit>
FormWinType* create(const EdListExtra& extra, int16_t formID, int16_t posID, Edit* edit, TFWindowRef parent,
                    bool modal, FormBuildArgs args) {
    return EdListEditFormCreate(extra, formID, posID, FormDataRef::of(edit), parent, modal, std::move(args));
}

// Edit is deduced from the member pointer, not given by the caller, so a member inherited from a
// base class yields a binder for that base.
template <class Edit, class M>
std::shared_ptr<FODataBinder> bind(M Edit::*member, const char* name) {
    return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), 0);
}

// ---- Classes and types

struct TreeForm {
    // Also serves as the number of the position set when the window is created.
    int16_t formID;
    int16_t parentKind; // the parent field's type (its list)
    // The box that makes the entry a sub-entry, and the parent field it opens and closes.
    int16_t subBox, parent;
    // The name the isSub member is bound under. The member is the same for these lists but its
    // bound name is not.
    const char* subName;
    int16_t titleNew, titleExisting;
    int16_t titleList = kTitles;
};

// What differs between the four tree lists, so that treeProc can stay common. Vendor types take
// the default row, which is right only as long as formProc sends no further list to treeProc.
TreeForm treeFormOf(int16_t listId) {
    switch (listId) {
    case kClassesListID:
        return {200, 17, kClassObjSubBox, kClassObjParent, "isSubProj", 2, 26};
    case kCustomerTypesListID:
        return {1800, 24, kNTypeObjSubBox, kNTypeObjParent, "isSubNType", 5, 29};
    case kJobTypesListID:
        // Job types read their titles from their own text list: 5 here is entry 5 of
        // kJobTypeTexts, while the 5 of customer types is entry 5 of kTitles.
        return {175, kJobTypeFieldType, kJobTypeObjSubBox, kJobTypeObjParent, "isSubJobType", 5,
                6,   kJobTypeTexts};
    default:
        return {1700, 36, kNTypeObjSubBox, kNTypeObjParent, "isSubNType", 8, 32};
    }
}

// A form without an edit reference falls back to view 0, and without a view the title is that of a
// new entry.
void setTreeTitle(EdListType* list, FormWinType* form, const TreeForm& f) {
    const EdListView* v = list->View(EdListEditRefOf(form) ? EdListEditRefOf(form)->view : int16_t(0));
    const bool existing = v && v->editRecNum > 0;
    FormWinSetTitle(form, GetIndNSString(f.titleList, uint16_t(existing ? f.titleExisting : f.titleNew)));
}

// On the open message p1 is the extra record, p2 the parent window and p3 the modal flag. On the
// others p1 is the form, so the open message must be dealt with before formOf reads p1.
intptr_t treeProc(EdListType* list, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3,
                  const EdListExtra* extra) {
    const TreeForm f = treeFormOf(list->listId);
    if (message == kEdProcOpenEditForm) {
        const EdListView* v = list->View(extra ? extra->view : int16_t(0));
        // The cast gives null when the view holds no buffer or one of another kind; the answer is
        // then 0 and no window opens.
        auto* edit = v ? dynamic_cast<TreeEdit*>(v->editItem) : nullptr;
        if (!edit || !extra) {
            return 0;
        }
        FormBuildArgs args;
        // Tag 6 comes twice with different members, so the tag alone does not tell the two boxes
        // apart. Keep the order of these calls.
        args.tag(54).binder(bind(&TreeEdit::name, "name"));
        args.tag(6).binder(bind(&TreeEdit::isSub, f.subName));
        args.tag(f.parentKind).binder(bind(&TreeEdit::parent, "parent"));
        args.tag(6).binder(bind(&TreeEdit::mIsHidden, "mIsHidden"));
        return reinterpret_cast<intptr_t>(
            create(*extra, f.formID, f.formID, edit, arg<QObject>(p2), p3 != 0, std::move(args)));
    }
    FormWinType* form = formOf(p1);
    auto* edit = editOf<TreeEdit>(list, form);
    if (!edit) {
        return 0;
    }
    switch (message) {
    case kEdProcFormCreated:
    case kEdProcFormReset:
        setTreeTitle(list, form, f);
        // The parent field follows the box from the start, and again after a reset, when the
        // buffer may hold other values.
        SetTreeEntrySub(form, *edit, f.parent);
        return 0;
    case kEdProcFormObjectChanged:
        if (int16_t(p2) == f.subBox) {
            SetTreeEntrySub(form, *edit, f.parent);
        }
        return 0;
    case kEdProcFormNotice: {
        // The entry being edited changed elsewhere: the window shows it as it now is.
        const auto* notice = arg<const FormNotify>(p3);
        EdListView* v = list->View(EdListEditRefOf(form)->view);
        // lData1 packs two numbers: the list in the low 16 bits and the record in the high 16.
        // With 0x00070003 the notice is about record 7 of list 3. A new entry has no record number
        // yet, so no notice can match it.
        if (p2 == kNoticeListChanged && notice && v && v->editRecNum > 0 &&
            int16_t(notice->lData1 & 0xFFFF) == list->listId &&
            int16_t((notice->lData1 >> 16) & 0xFFFF) == v->editRecNum) {
            // Must be cleared before the restart: the flag says the buffer is filled, and the
            // buffer now holds the entry as it was before the change.
            v->editItemFilled = false;
            FormWinRestart(form, 0);
        }
        return 0;
    }
    default:
        return 0;
    }
}

// ---- Terms

intptr_t termsProc(EdListType* list, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3,
                   const EdListExtra* extra) {
    if (message == kEdProcOpenEditForm) {
        const EdListView* v = list->View(extra ? extra->view : int16_t(0));
        auto* edit = v ? dynamic_cast<TermEdit*>(v->editItem) : nullptr;
        if (!edit || !extra) {
            return 0;
        }
        FormBuildArgs args;
        args.tag(54).binder(bind(&TermEdit::name, "name"));
        // Bound twice because two buttons, standard and date driven, set the same member.
        args.tag(24).binder(bind(&TermEdit::termsType, "termsType"));
        args.tag(24).binder(bind(&TermEdit::termsType, "termsType"));
        args.tag(3).binder(bind(&TermEdit::dueDays, "dueDays"));
        args.tag(3).binder(bind(&TermEdit::stdDiscPerc, "stdDiscPerc"));
        args.tag(3).binder(bind(&TermEdit::discDays, "discDays"));
        args.tag(3).binder(bind(&TermEdit::dueDay, "dueDay"));
        args.tag(3).binder(bind(&TermEdit::minDays, "minDays"));
        args.tag(3).binder(bind(&TermEdit::dateDiscPerc, "dateDiscPerc"));
        args.tag(3).binder(bind(&TermEdit::discDay, "discDay"));
        args.tag(6).binder(bind(&TermEdit::mIsHidden, "mIsHidden"));
        return reinterpret_cast<intptr_t>(
            create(*extra, 3800, 3800, edit, arg<QObject>(p2), p3 != 0, std::move(args)));
    }
    // Has to come before formOf: here p1 is the number of an object, and reading it as a window
    // pointer would be invalid.
    if (message == kEdProcFieldExit) {
        // p1 the object left, p2 the key.
        const int16_t target = TermsExitField(int16_t(p1), int32_t(p2));
        // A target of 0 means the terms have no wish of their own, and the caller gets 0 without
        // the exit field being set.
        return target != 0 ? FormMgrSetExitField(target) : 0;
    }
    FormWinType* form = formOf(p1);
    auto* edit = editOf<TermEdit>(list, form);
    if (!edit) {
        return 0;
    }
    const EdListView* v = list->View(EdListEditRefOf(form)->view);
    switch (message) {
    case kEdProcFormCreated:
        FormWinSetTitle(form, GetIndNSString(kTitles, v && v->editRecNum > 0 ? 27 : 3));
        SetTermsEnabledFields(form, *edit);
        return 0;
    case kEdProcFormCommand:
        // Either button can change which fields apply. The enabling reads termsType from the
        // buffer, not the button's number, so it depends on the buffer already holding the choice.
        if (p2 == kTermsObjStandard || p2 == kTermsObjDateDriven) {
            SetTermsEnabledFields(form, *edit);
        }
        return 0;
    case kEdProcFormMsg6:
        // Catches a type that changed without a click on the buttons. lastShownTermsType holds the
        // type this branch last dealt with, so repeated messages for the name do not set the
        // fields again.
        if (p2 == kTermsObjName && edit->termsType != edit->lastShownTermsType) {
            edit->lastShownTermsType = edit->termsType;
            SetTermsEnabledFields(form, *edit);
        }
        return 0;
    case kEdProcFormReset:
        FormWinSetTitle(form, GetIndNSString(kTitles, v && v->editRecNum > 0 ? 27 : 3));
        FormWinRefreshObj(form, kInactiveBox);
        return 0;
    default:
        return 0;
    }
}

// ---- To-dos

intptr_t toDoProc(EdListType* list, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3,
                  const EdListExtra* extra) {
    if (message == kEdProcOpenEditForm) {
        const EdListView* v = list->View(extra ? extra->view : int16_t(0));
        auto* edit = v ? dynamic_cast<ToDoEdit*>(v->editItem) : nullptr;
        if (!edit || !extra) {
            return 0;
        }
        FormBuildArgs args;
        args.tag(7).binder(bind(&ToDoEdit::remindDate, "remindDate"));
        // One line of text: the form builder makes no multi-line view for this form.
        args.tag(2).binder(bind(&ToDoEdit::text, "toDoText"));
        args.tag(6).binder(bind(&ToDoEdit::isDone, "isDone"));
        args.tag(6).binder(bind(&ToDoEdit::addToiCal, "addToiCal"));
        args.tag(6).binder(bind(&ToDoEdit::mIsHidden, "mIsHidden"));
        return reinterpret_cast<intptr_t>(
            create(*extra, 14300, 14300, edit, arg<QObject>(p2), p3 != 0, std::move(args)));
    }
    FormWinType* form = formOf(p1);
    auto* edit = editOf<ToDoEdit>(list, form);
    if (!edit) {
        return 0;
    }
    const EdListView* v = list->View(EdListEditRefOf(form)->view);
    switch (message) {
    case kEdProcFormCreated:
    case kEdProcFormReset:
        // To-dos have a title list of their own, with 1 for a new entry and 2 for an existing one.
        FormWinSetTitle(form, GetIndNSString(kToDoTitles, v && v->editRecNum > 0 ? 2 : 1));
        FormWinRefreshObj(form, kInactiveBox);
        FormWinRefreshObj(form, kToDoObjDone);
        return 0;
    default:
        return 0;
    }
}

// ---- Memorized reports

intptr_t memRptProc(EdListType* list, int16_t message, intptr_t p2, intptr_t p3, const EdListExtra* extra) {
    if (message != kEdProcOpenEditForm) {
        return 0;
    }
    const EdListView* v = list->View(extra ? extra->view : int16_t(0));
    auto* edit = v ? dynamic_cast<MemRptEdit*>(v->editItem) : nullptr;
    if (!edit || !extra) {
        return 0;
    }
    // The form shows the entry part of the buffer.
    FormBuildArgs args;
    // The binder is made for MemRptDisk, so the data given to the form must be edit->record and
    // not the whole buffer. The two have to change together.
    args.tag(54).binder(FODataBinder::dataBinderWithData(&MemRptDisk::name, QStringLiteral("name"), 0));
    return reinterpret_cast<intptr_t>(EdListEditFormCreate(*extra, 6700, 6700, FormDataRef::of(&edit->record),
                                                           arg<QObject>(p2), p3 != 0, std::move(args)));
}

// ---- Memorized transactions

bool sharedFile(const EdListEditRef* ref) {
    return ref && ref->connection && ref->connection->isMultiUser();
}

// The count includes the "no group" row, so 1 means there is no group to join. It is 0 when the
// object is missing, is not a pop-up or has no list.
int16_t groupChoices(FormWinType* form) {
    auto* pick = dynamic_cast<FOPick*>(FormWinGetObj(form, kMTransObjGroup));
    return pick && pick->pickList() ? int16_t(pick->pickList()->GetItemCount()) : int16_t(0);
}

// The second date has a use only twice a month, so the position set and the visibility of the
// field and its label are switched together.
void mtransLayout(FormWinType* form, const MTransEdit& edit) {
    const bool twice = edit.freq == kMTransFreqTwiceMonthly;
    FormWinRepositionObjs(form, twice ? kMTransTwiceMonthlyPositions : kMTransForm, false);
    show(form, kMTransObjSecondDate, twice);
    show(form, kMTransObjSecondLabel, twice);
}

// Enables by entry type. Remind opens the frequency and dates; automatic opens these plus the
// number left and the days in advance; with a group opens only the group pop-up; with any other
// type all of them are closed. It reads the buffer, so the type must be stored there first.
void mtransEnableForType(FormWinType* form, const MTransEdit& edit) {
    const bool scheduled = edit.enterType == kMTransRemind || edit.enterType == kMTransAutomatic;
    const bool automatic = edit.enterType == kMTransAutomatic;
    for (const int16_t id :
         std::initializer_list<int16_t>{kMTransObjFrequency, kMTransObjFreqLabel, kMTransObjNextDate,
                                        kMTransObjNextLabel, kMTransObjSecondDate, kMTransObjSecondLabel}) {
        enable(form, id, scheduled);
    }
    // The calendar box needs a schedule and also a file that is not open for several users.
    enable(form, kMTransObjCalendar, scheduled && !sharedFile(EdListEditRefOf(form)));
    for (const int16_t id : std::initializer_list<int16_t>{kMTransObjNumLeft, kMTransObjNumLeftLabel,
                                                           kMTransObjDays, kMTransObjDaysLabel}) {
        enable(form, id, automatic);
    }
    const bool withGroup = edit.enterType == kMTransWithGroup;
    enable(form, kMTransObjGroup, withGroup);
    enable(form, kMTransObjGroupLabel, withGroup);
}

// Redraws the fields from the buffer after a new entry type, as the change is made in the buffer
// and not through the fields themselves.
void refreshSchedule(FormWinType* form) {
    for (const int16_t id : std::initializer_list<int16_t>{
             kMTransObjFrequency, kMTransObjNextDate, kMTransObjSecondDate, kMTransObjNumLeft, kMTransObjDays,
             kMTransObjGroup, kMTransObjCalendar}) {
        FormWinRefreshObj(form, id);
    }
}

intptr_t mtransProc(EdListType* list, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3,
                    const EdListExtra* extra) {
    if (message == kEdProcOpenEditForm) {
        const EdListView* v = list->View(extra ? extra->view : int16_t(0));
        auto* edit = v ? dynamic_cast<MTransEdit*>(v->editItem) : nullptr;
        if (!edit || !extra) {
            return 0;
        }
        // Built before the binders so that a failure stops the opening early. The form arguments
        // take over the list further down, so groups is empty after that.
        std::unique_ptr<PickList> groups = MTransGroupPickList();
        if (!groups) {
            // No group list, no window: the user can go on.
            TF_ERROR(93, 0, 1);
            return 0;
        }
        FormBuildArgs args;
        args.tag(54).binder(bind(&MTransEdit::name, "name"));
        // One binding for each of the four buttons of the entry type: automatic, with group, don't
        // remind and remind. All four set the same member.
        for (int i = 0; i < 4; ++i) {
            args.tag(24).binder(bind(&MTransEdit::enterType, "enterType"));
        }
        args.tag(32).binder(bind(&MTransEdit::freq, "freq")).pickList(MTransFrequencyPickList());
        args.tag(7).binder(bind(&MTransEdit::nextDate, "nextDate"));
        args.tag(7).binder(bind(&MTransEdit::subseqDate, "subseqDate"));
        args.tag(3).binder(bind(&MTransEdit::numLeft, "numLeft"));
        args.tag(3).binder(bind(&MTransEdit::daysInAdvance, "daysInAdvance"));
        args.tag(32).binder(bind(&MTransEdit::parent, "parent")).pickList(std::move(groups));
        args.tag(6).binder(bind(&MTransEdit::addToiCal, "addToiCal"));
        // Chosen by the same rule as in mtransLayout, so the window is created in the layout it
        // will keep.
        const int16_t positions =
            edit->freq == kMTransFreqTwiceMonthly ? kMTransTwiceMonthlyPositions : kMTransForm;
        return reinterpret_cast<intptr_t>(
            create(*extra, kMTransForm, positions, edit, arg<QObject>(p2), p3 != 0, std::move(args)));
    }
    FormWinType* form = formOf(p1);
    auto* edit = editOf<MTransEdit>(list, form);
    if (!edit) {
        return 0;
    }
    switch (message) {
    case kEdProcFormCreated:
    case kEdProcFormReset:
        SetMTransForm(form, *edit);
        return 0;
    case kEdProcFormCommand:
        switch (int16_t(p2)) {
        case kMTransObjAutomatic:
        case kMTransObjWithGroup:
        case kMTransObjDontRemind:
        case kMTransObjRemind:
            // The order counts: this stores the new type in the buffer, the enabling then reads
            // it, and the redraw comes last to show the result.
            MTransEnterTypeChosen(*edit, int16_t(p2));
            mtransEnableForType(form, *edit);
            refreshSchedule(form);
            break;
        default:
            break;
        }
        return 0;
    case kEdProcFormObjectChanged:
        if (int16_t(p2) == kMTransObjFrequency) {
            // The buffer already holds the new frequency when this message comes. The dates are
            // brought into line with it, counting from the system date, before the fields are
            // redrawn and the layout is chosen.
            MTransFrequencyChanged(*edit, edit->freq, GetSystemDate());
            FormWinRefreshObj(form, kMTransObjNextDate);
            FormWinRefreshObj(form, kMTransObjSecondDate);
            FormWinRefreshObj(form, kMTransObjCalendar);
            mtransLayout(form, *edit);
            mtransEnableForType(form, *edit);
            // Runs after mtransEnableForType because it overrules the box's state set there:
            // frequency 0 closes the box whatever the entry type.
            enable(form, kMTransObjCalendar, edit->freq != 0 && !sharedFile(EdListEditRefOf(form)));
        }
        return 0;
    default:
        return 0;
    }
}

// ---- Ship methods, payment methods and customer messages

struct FlatForm {
    int16_t formID;
    int16_t nameObject;
    int16_t titleNew, titleExisting;
};

FlatForm flatFormOf(int16_t listId) {
    switch (listId) {
    case kShipListID:
        return {1680, kShipObjName, 4, 28};
    case kPayMethodsListID:
        return {10300, kPayMethObjName, 7, 31};
    // Customer messages take the default row, since formProc sends only the three flat lists this
    // way.
    default:
        return {1690, kMemoObjText, 6, 30};
    }
}

// The branches are decided at compile time, so a member that only one buffer type has, such as
// masEnabled, is not looked for in the others. Plain ifs would not compile.
template <class Edit>
FormBuildArgs flatBinders(int16_t listId) {
    FormBuildArgs args;
    if constexpr (std::is_same_v<Edit, MemoEdit>) {
        // One line of text: the form builder makes no multi-line view for this form.
        args.tag(2).binder(bind(&Edit::name, "name"));
    } else {
        args.tag(54).binder(bind(&Edit::name, "name"));
    }
    if constexpr (std::is_same_v<Edit, PayMethEdit>) {
        args.tag(6).binder(bind(&Edit::masEnabled, "masEnabled"));
    }
    if constexpr (std::is_same_v<Edit, ShipEdit>) {
        // The ship method buffer calls this member inactive, but it is bound under the same name
        // as in the other lists.
        args.tag(6).binder(bind(&Edit::inactive, "mIsHidden"));
    } else {
        args.tag(6).binder(bind(&Edit::mIsHidden, "mIsHidden"));
    }
    (void)listId;
    return args;
}

// Edit must be the buffer type of the list in question; with another type the cast gives null and
// no window opens.
template <class Edit>
intptr_t openFlatForm(EdListType* list, const FlatForm& f, intptr_t p2, intptr_t p3,
                      const EdListExtra* extra) {
    const EdListView* v = list->View(extra ? extra->view : int16_t(0));
    auto* edit = v ? dynamic_cast<Edit*>(v->editItem) : nullptr;
    if (!edit || !extra) {
        return 0;
    }
    return reinterpret_cast<intptr_t>(
        create(*extra, f.formID, f.formID, edit, arg<QObject>(p2), p3 != 0, flatBinders<Edit>(list->listId)));
}

intptr_t flatProc(EdListType* list, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3,
                  const EdListExtra* extra) {
    const FlatForm f = flatFormOf(list->listId);
    if (message == kEdProcOpenEditForm) {
        switch (list->listId) {
        case kShipListID:
            return openFlatForm<ShipEdit>(list, f, p2, p3, extra);
        case kPayMethodsListID:
            return openFlatForm<PayMethEdit>(list, f, p2, p3, extra);
        default:
            return openFlatForm<MemoEdit>(list, f, p2, p3, extra);
        }
    }
    FormWinType* form = formOf(p1);
    // Only the view is looked up here, not the typed buffer, because the title needs no more than
    // the record number. That lets one piece of code serve all three buffer types.
    const EdListEditRef* ref = form ? EdListEditRefOf(form) : nullptr;
    const EdListView* v = ref ? list->View(ref->view) : nullptr;
    if (!v) {
        return 0;
    }
    switch (message) {
    case kEdProcFormCreated:
    case kEdProcFormReset:
        FormWinSetTitle(form,
                        GetIndNSString(kTitles, uint16_t(v->editRecNum > 0 ? f.titleExisting : f.titleNew)));
        FormWinRefreshObj(form, kInactiveBox);
        // Asked anew on each creation and reset, so the merchant box follows the current answer
        // rather than the one at first opening.
        if (list->listId == kPayMethodsListID) {
            show(form, kPayMethObjMerchant, PayMethodsEdList::MerchantBoxShown());
        }
        return 0;
    default:
        return 0;
    }
}

// The single entry point for the lists below. The result is a window pointer for the open message,
// and 0 for a list or message not dealt with here.
intptr_t formProc(EdListType* list, int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    (void)view;
    // Only the open message has this record in p1. For the others extra stays null, so p1 is never
    // read as the wrong type.
    const auto* extra = message == kEdProcOpenEditForm ? arg<const EdListExtra>(p1) : nullptr;
    // Only the terms order their objects themselves; the exit message names an object, not a window.
    if (message == kEdProcFieldExit && list->listId != kTermsListID) {
        return 0;
    }
    switch (list->listId) {
    case kClassesListID:
    case kCustomerTypesListID:
    case kVendorTypesListID:
    case kJobTypesListID:
        return treeProc(list, message, p1, p2, p3, extra);
    case kTermsListID:
        return termsProc(list, message, p1, p2, p3, extra);
    case kToDoListID:
        return toDoProc(list, message, p1, p2, p3, extra);
    case kMemRptsListID:
        return memRptProc(list, message, p2, p3, extra);
    case kMemTransListID:
        return mtransProc(list, message, p1, p2, p3, extra);
    case kShipListID:
    case kPayMethodsListID:
    case kMemosListID:
        return flatProc(list, message, p1, p2, p3, extra);
    default:
        return 0;
    }
}

// Shows the warning at the given object when the window is a form. Any other window gets a plain
// message, and the object number is not used.
void formWarning(TFWindowRef window, int16_t index, int16_t object) {
    if (FormWinType* form = FormWinFromWindow(window)) {
        FormWinWarnMsg(form, object, kWarnGroup, index);
        return;
    }
    TFWarnMsg(index, window);
}

// The initializer does the installing before the program's normal work begins; the value itself
// carries nothing. Whatever ListKindFormsInstall calls must therefore work while other static
// objects may not be set up yet.
const bool installed = [] {
    ListKindFormsInstall();
    return true;
}();

} // namespace

// Can be called again without harm to the hooks, since it only assigns the same functions once
// more.
void ListKindFormsInstall() {
    ListSetKindFormProc(formProc);
    ListKindHooks().formWarning = formWarning;
    // The same choice between form and plain window as formWarning, but for callers whose text is
    // in another message group.
    ListKindHooks().formWarningIn = [](TFWindowRef window, int16_t group, int16_t index, int16_t object) {
        if (FormWinType* form = FormWinFromWindow(window)) {
            FormWinWarnMsg(form, object, group, index);
            return;
        }
        WarnMsg(group, index, window);
    };
}

// Each pair carries its own on or off, so one pass both opens the fields the terms type uses and
// closes those it does not.
void SetTermsEnabledFields(FormWinType* form, const TermEdit& edit) {
    for (const auto& [id, on] : TermsEnabledFields(edit.termsType)) {
        enable(form, id, on);
    }
}

// Only enables or disables the parent field. Clearing the box leaves the parent in the buffer as
// it was.
void SetTreeEntrySub(FormWinType* form, const TreeEdit& edit, int16_t parentObject) {
    enable(form, parentObject, edit.isSub != 0);
    FormWinRefreshObj(form, kInactiveBox);
}

std::unique_ptr<PickList> MTransFrequencyPickList() {
    auto pick = NewPickList();
    // The row's number is the frequency code stored in the buffer, and the text number is one
    // higher: code 0 reads text 1 and code 9 reads text 10.
    for (int16_t code = 0; code <= 9; ++code) {
        pick->AddItem(code, GetIndNSString(kFrequencyNames, uint16_t(code + 1)));
    }
    return pick;
}

// Null only when no pick list can be made, which mtransProc reports as an error. A missing
// transaction list is no failure and gives a list with just the "no group" row.
std::unique_ptr<PickList> MTransGroupPickList() {
    auto pick = NewPickList();
    if (!pick) {
        return nullptr;
    }
    // Row 0 always comes first, so an entry whose parent is 0 has a row to show.
    pick->AddItem(0, GetIndNSString(kEntryTexts, 1));
    MemTransEdlist* list = gpMTransList();
    if (!list) {
        return pick;
    }
    // Walks positions of the main index, so groups appear in list order. The row's number is the
    // record, not the position: if position 2 holds record 14, choosing it stores 14 as the
    // parent.
    for (int16_t p = 1; p <= list->count; ++p) {
        const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex);
        const MTrans* entry = rec > 0 ? list->GetElement(rec) : nullptr;
        // Leaves out ordinary transactions and deleted entries, so only live groups can be chosen.
        if (entry && entry->isGroup && !entry->GetDeleted()) {
            pick->AddItem(rec, entry->name);
        }
    }
    return pick;
}

// Brings the whole form into line with the buffer after creation or reset. The general enabling by
// type comes before the last two calls, which settle single objects by narrower rules.
void SetMTransForm(FormWinType* form, const MTransEdit& edit) {
    const EdListEditRef* ref = EdListEditRefOf(form);
    const EdListView* v = ref && ref->list ? ref->list->View(ref->view) : nullptr;
    const bool existing = v && v->editRecNum > 0;
    FormWinSetObjFormat(form, kMTransObjNumLeft, 1);
    mtransLayout(form, edit);
    // A group cannot join another group, so that choice and its pop-up are both disabled and
    // hidden.
    if (edit.isGroup) {
        for (const int16_t id :
             std::initializer_list<int16_t>{kMTransObjWithGroup, kMTransObjGroup, kMTransObjGroupLabel}) {
            FormWinDisableObj(form, id);
            FormWinHideObj(form, id);
        }
    }
    // Four titles: a group has 11 when new and 40 when existing, a transaction 12 when new and 41
    // when existing.
    int16_t title = edit.isGroup ? (existing ? 40 : 11) : (existing ? 41 : 12);
    FormWinSetTitle(form, GetIndNSString(kTitles, uint16_t(title)));
    mtransEnableForType(form, edit);
    // Without a group to join, "with transactions in group" cannot be chosen.
    enable(form, kMTransObjWithGroup, !edit.isGroup && groupChoices(form) > 1);
    enable(form, kMTransObjCalendar,
           !sharedFile(ref) && (edit.enterType == kMTransRemind || edit.enterType == kMTransAutomatic));
}

// Answers true only for OK. The form works on a copy, so with any other way out the caller's date
// stays as it was.
bool MTransAskGroupDateInForm(const QString& prompt, DateType& date) {
    // The binder needs a pointer to a member, so the date is wrapped in a structure. It starts
    // with the caller's date, which the form shows first.
    struct Data {
        DateType date;
    } data{date};
    FormBuildArgs args;
    args.tag(7).binder(FODataBinder::dataBinderWithData(&Data::date, QStringLiteral("date"), 0));
    int32_t result = 0;
    // The procedure holds prompt by reference, and the form works on local data. Both are valid
    // only because the window is run to its end inside this function.
    FormWinProc proc = [&prompt](FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                                 FormWord) -> FormWord {
        if (message == kFWInit) {
            FormWinSetObjTitle(form, kGroupDateLabel, prompt);
        } else if (message == kFWRunning) {
            FormMgrSelectFirstObj(FormWinGetMgr(form), 0, kFocusTypeMove);
        } else if (message == kFMAskSave) {
            return 1;
        }
        return 0;
    };
    FormWinCreate(nullptr, kGroupDateForm, std::move(proc), FormDataRef::of(&data), 0, nullptr, 0, 0, &data,
                  true, &result, std::move(args));
    // result starts at 0, so a window that could not be made or that set no result counts as a
    // refusal.
    if (result != kOKButtonID) {
        return false;
    }
    date = data.date;
    return true;
}

namespace {
// Made on first use, so the selection window can be set even from another file's static
// initializer.
MTransSelectionWindow& selectionWindow() {
    static MTransSelectionWindow window;
    return window;
}
} // namespace

void MTransSetSelectionWindow(MTransSelectionWindow window) {
    selectionWindow() = std::move(window);
}

void MTransInstallFormServices() {
    class FormServices : public MTransEnterServices {
    public:
        std::vector<int32_t> selectMemTrans(TFConnection& connection,
                                            const std::vector<store::ObjectPtr>& candidates) override {
            // With no selection window set, nothing is chosen: the empty answer stands for no
            // transactions, not for all candidates.
            return selectionWindow() ? selectionWindow()(connection, candidates) : std::vector<int32_t>{};
        }
        bool askGroupDate(const QString& prompt, DateType& date) override {
            return MTransAskGroupDateInForm(prompt, date);
        }
        void progressOpen(int steps, const QString& title) override {
            DoWorking(steps, kWorkingOrdinary, title);
        }
        void progressAdvance() override { Percent(1); }
        void progressClose() override { EndWorking(); }
        // The closing date asks for its password itself; a refusal has said why.
        bool dateAvailable(DateType date) override {
            return PasswordTransAvailable(kTransActionMemorized, 0, DateToQDate(date), DateToQDate(date));
        }
    };
    // Static because only its address is handed over; a plain local object would be gone when this
    // function returns.
    static FormServices services;
    SetMTransServices(&services);
    // Memorizing from a form adds through this list's edit form.
    WholeTransFormsInstall();
}
