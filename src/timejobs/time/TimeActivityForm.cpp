// The time activity window: its form procedure over the editor, its opening and its saved-desktop command.

#include "timejobs/time/TimeActivity.h"

#include "app/document/SavedDesktop.h"
#include "controls/FODrawn.h"
#include "core/base/AlertSounds.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/WindowGlue.h"
#include "dict/BatchCommand.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/time/TimeEntryChecks.h"

#include <QPainter>

// Connects the forms engine to the TimeActivity editor that each window carries as its ref con.
// Edit and EditModal create the window with fields bound to the editor's current data.
// TimeActFormProc then finds the editor again on each message, handles opening and deletion itself
// and passes the rest to dispatch, which calls the editor and turns its answers into result codes.
// A non-modal window deletes its editor when the window is deleted, while a modal one leaves it to
// the caller. The pictures and fonts are shared between windows by a count, so each decorate needs
// exactly one undecorate, which detach makes.
void TimeActivityForget(TimeActivity* editor);

namespace {

constexpr int16_t kQuestions = 2300;
constexpr int16_t kDeleteTitle = 12, kDeleteText = 13;
// The notes command has the same number as the notes button (kTActObjNotes, 119), which lets
// dispatch send a click on the button to menuCommand with its id unchanged.
constexpr int16_t kMenuRevert = 110, kMenuNew = 116, kMenuDelete = 117, kMenuNotes = 119;
// List views of the list fields: names other than customers (employees first), customers and jobs,
// service items, payroll items.
constexpr int16_t kWorkerView = 6, kWorkerDefaultView = 3, kJobView = 1, kItemView = 1, kPayItemView = 13;

// Stands for the window in a saved desktop. It carries no activity: running it opens a new
// activity (recNum 0) on the system date, whatever the window showed when the desktop was saved.
class TimeActivityBatchCommand : public BatchCommand {
public:
    TimeActivityBatchCommand() : BatchCommand(kTimeActivityBatchKind, kHostByteOrder) { setDataVersion(1); }
    void Execute() override { TimeActivityEdit(nullptr, GetSystemDate(), 0, true); }
};

class TimeActivityBatchHandler : public BatchHandler {
public:
    TimeActivityBatchHandler() : BatchHandler(kTimeActivityBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override {
        return std::make_unique<TimeActivityBatchCommand>();
    }
};

// The pictures and fonts every open time activity window shares: made with the first window, released
// with the last.
struct Decorations {
    QImage left;
    QImage right;
    uint16_t heading = 0; // 14 points: the date and the notes button
    uint16_t status = 0;  // 13 points, bold: the billed marks
    // Number of windows that have been through decorate and not yet through undecorate; the
    // pictures and fonts are made on 0 to 1 and released on 1 to 0.
    int windows = 0;
};

// The one shared instance, built on first use and kept until the program ends; its contents come
// and go with the window count.
Decorations& decorations() {
    static Decorations d;
    return d;
}

constexpr int16_t kDividerObj = 118;
constexpr int16_t kLeftPicture = 102, kRightPicture = 103;

void releaseDecorations() {
    Decorations& d = decorations();
    // The loop runs over pointers to the two handles so that it can zero them in place. A zero
    // means no font, so a second release would destroy nothing.
    for (uint16_t* font : {&d.heading, &d.status}) {
        if (*font != 0) {
            CQ_MDestroyFont(*font);
            *font = 0;
        }
    }
    d.left = QImage();
    d.right = QImage();
}

// Overwrites the handles without releasing earlier ones, so it may run only while none are held;
// decorate sees to that by calling it for the first window alone.
void makeDecorations() {
    Decorations& d = decorations();
    d.left = LoadBundlePicture(kLeftPicture);
    d.right = LoadBundlePicture(kRightPicture);
    MLogFont heading;
    heading.lfHeight = 14;
    MLogFont status;
    status.lfHeight = 13;
    status.lfWeight = 1;
    d.heading = CQ_MCreateFontIndirect(heading);
    d.status = CQ_MCreateFontIndirect(status);
    // Without both fonts the window keeps its usual ones.
    if (!CQ_MValidFont(d.heading) || !CQ_MValidFont(d.status)) {
        // The fonts are kept as a pair: if one could not be made, the other is destroyed and both
        // handles become 0. That is why decorate can test heading alone before it uses status too.
        for (uint16_t* font : {&d.heading, &d.status}) {
            if (*font != 0 && CQ_MValidFont(*font)) {
                CQ_MDestroyFont(*font);
            }
            *font = 0;
        }
    }
}

void decorate(FormWinType* form) {
    Decorations& d = decorations();
    // The count is compared before it goes up: the first window sees 0 and makes the decorations,
    // a second sees 1 and shares them. It goes up even when the pictures or fonts failed, so
    // undecorate stays balanced.
    if (d.windows++ == 0) {
        makeDecorations();
    }
    if (d.heading != 0) {
        for (int16_t id : {int16_t(kTActObjNotes), int16_t(kTActObjDate)}) {
            if (FormObj* o = FormWinGetObj(form, id)) {
                o->setObjFont(int16_t(d.heading));
            }
        }
        for (int16_t id : {int16_t(kTActObjBilled), int16_t(kTActObjNotBilled)}) {
            if (FormObj* o = FormWinGetObj(form, id)) {
                o->setObjFont(int16_t(d.status));
            }
        }
    }
    // The divider's frame asks the window to paint it.
    if (auto* divider = dynamic_cast<FOBorder*>(FormWinGetObj(form, kDividerObj))) {
        divider->color().use = 0; // the form's colour behind it, not a grey band
        divider->setInBkgnd(true);
    }
}

void undecorate() {
    Decorations& d = decorations();
    // The test for a positive count keeps it from going below 0. With two windows open the first
    // close takes it from 2 to 1 and keeps the fonts; the second reaches 0 and releases them.
    if (d.windows > 0 && --d.windows == 0) {
        releaseDecorations();
    }
}

// The divider: an engraved rule of grey, white, black and light grey lines between the two pictures.
void drawDivider(const QRectF* area) {
    DrawContext* context = CurrentDrawContext();
    if (!area || !context || !context->painter) {
        return;
    }
    const Decorations& d = decorations();
    QPainter& p = *context->painter;
    p.save();
    // A missing picture counts as 0 wide, so the rule then runs to 4 units from the edges. With an
    // area from 0 to 300 and pictures 20 wide, the rule goes from 24 to 276.
    const double picture = d.left.isNull() ? 0 : double(d.left.width());
    const double x0 = area->left() + picture + 4, x1 = area->right() - picture - 4;
    // Four lines, each 1 high, are stacked downwards from here around the middle: a centre at 15.5
    // gives y = 13 and lines at 13, 14, 15 and 16. Rounding down keeps y on a whole number.
    const double y = std::floor(area->center().y()) - 2;
    const QColor lines[] = {QColor(128, 128, 128), QColor(Qt::white), QColor(Qt::black),
                            QColor(191, 191, 191)};
    for (int i = 0; i < 4; ++i) {
        p.fillRect(QRectF(x0, y + i, x1 - x0, 1), lines[i]);
    }
    if (!d.left.isNull()) {
        p.drawImage(QPointF(area->left(), area->center().y() - d.left.height() / 2.0), d.left);
    }
    if (!d.right.isNull()) {
        p.drawImage(QPointF(area->right() - d.right.width(), area->center().y() - d.right.height() / 2.0),
                    d.right);
    }
    p.restore();
}

// Answers null once detach has cleared the ref con, which is how late messages to an abandoned
// window are recognised.
TimeActivity* editorOf(FormWinType* form) {
    return form ? static_cast<TimeActivity*>(FormWinGetRefCon(form)) : nullptr;
}

// Binds the fields straight to the editor's current data, not to a copy, so the editor must stay
// alive for as long as the window uses the binders. The binders are matched to the fields by
// position, so a change of the form's field order has to be repeated here.
FormBuildArgs buildArgs(TimeActivity& editor) {
    const FormDataRef data = FormDataRef::of(&editor.current());
    const auto bind = [&data](auto member, const char* name, int16_t limit = 0) {
        return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), limit, data);
    };
    using D = TimeActivityDataType;
    FormBuildArgs args;
    // In form order: date, worker, customer:job, service item, payroll item, duration, billable, class,
    // note.
    args.tag(7).binder(bind(&D::date, "date"));
    args.tag(6).binder(bind(&D::employee, "employee"));
    args.tag(29).binder(bind(&D::job, "job"));
    args.tag(16).binder(bind(&D::item, "item"));
    args.tag(69).binder(bind(&D::pItem, "pItem"));
    args.tag(71).binder(bind(&D::duration, "duration"));
    args.tag(6).binder(bind(&D::billable, "billable"));
    args.tag(17).binder(bind(&D::proj, "proj"));
    // The note is the one field bound with a limit, 4095; the others pass the default 0.
    args.tag(9).binder(bind(&D::actNote, "actNote", 4095));
    return args;
}

void setView(FormWinType* form, int16_t id, int16_t view, int16_t defaultView) {
    if (FormObj* o = FormWinGetObj(form, id)) {
        o->changeView(view);
        o->setDefaultView(defaultView);
    }
}

// Runs on kFWInit. It gives the form the editor's connection, tells the editor its window and
// takes the window's share of the decorations, which detach later gives back.
FormWord open(FormWinType* form, TimeActivity& editor) {
    FormMgrSetConnection(FormWinGetMgr(form), editor.connection().get());
    editor.setWindow(form);
    setView(form, kTActObjWorker, kWorkerView, kWorkerDefaultView);
    setView(form, kTActObjJob, kJobView, kJobView);
    setView(form, kTActObjItem, kItemView, kItemView);
    setView(form, kTActObjPayItem, kPayItemView, kPayItemView);
    editor.AdjustFieldAppearances();
    decorate(form);
    return 0;
}

// Writes the activity inside one transaction. The outcome of Write is handed to EndTransaction,
// and the save counts only if the write succeeded and the transaction closed without an error. 0
// means saved; 3 means not saved, which is also the answer when there is no connection.
FormWord save(TimeActivity& editor) {
    store::TFCoreDataAccess* c = editor.connection().get();
    if (!c) {
        return 3;
    }
    store::BeginTransaction(*c);
    const bool written = editor.Write();
    const store::Error closed = store::EndTransaction(*c, written);
    if (written && !closed.isSet()) {
        return 0;
    }
    // The window stays open with what the user typed.
    TFAlerts::TFBeep(AlertSound::kRecord);
    return 3;
}

// A list entry the activity names was deleted, merged or changed.
void listNotice(FormWinType* form, TimeActivity& editor, const FormNotify& n, bool removed, bool merged) {
    // The low 16 bits of lData1 hold the list and the high 16 the record: 0x00050002 is record 5
    // of list 2. The cast to unsigned before the shift keeps a sign bit from being smeared into
    // the record number.
    const int16_t list = int16_t(n.lData1 & 0xFFFF);
    const int16_t recNum = int16_t(uint32_t(n.lData1) >> 16);
    // After a merge the field takes the surviving record from lData2, after a deletion it becomes
    // 0, and after a plain change it keeps its value and is only redrawn.
    const int16_t replacement = merged ? int16_t(n.lData2) : int16_t(0);
    const bool replaces = removed || merged;
    TimeActivityDataType& d = editor.current();
    // Leaves a field alone unless it names the record in question, so notices about other entries
    // neither change nor redraw anything.
    const auto follow = [&](int16_t& field, int16_t obj) {
        if (field != recNum) {
            return false;
        }
        if (replaces) {
            field = replacement;
        }
        FormWinRefreshObj(form, obj);
        return true;
    };
    switch (list) {
    case kNamesListID:
        // Worker and job both refer to the names list. The worker is tried first and the job only
        // if the worker does not match. A worker match also goes through FldDataChanged, as if the
        // user had changed the field, and this happens after the replacement is stored so that the
        // editor sees the new value.
        if (d.employee == recNum) {
            if (replaces) {
                d.employee = replacement;
            }
            editor.FldDataChanged(kTActObjWorker);
            FormWinRefreshObj(form, kTActObjWorker);
        } else {
            follow(d.job, kTActObjJob);
        }
        break;
    case kItemsListID:
        follow(d.item, kTActObjItem);
        break;
    case kClassesListID:
        follow(d.proj, kTActObjClass);
        break;
    case kPayItemsListID:
        follow(d.pItem, kTActObjPayItem);
        break;
    default:
        break;
    }
}

FormWord notice(FormWinType* form, TimeActivity& editor, FormWord number, const FormNotify* n) {
    // The notification numbers are looked up by name on the first call and kept in statics for
    // later ones.
    static const FormWord kPrefsChanged = GetNotifyEnum(u"NOTIFY_PREFSCHANGED");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    static const FormWord kListMerged = GetNotifyEnum(u"NOTIFY_EDLISTMERGED");
    static const FormWord kAdded = GetNotifyEnum(u"NOTIFY_TEJ_TACT_ADDED");
    static const FormWord kModified = GetNotifyEnum(u"NOTIFY_TEJ_TACT_MODIFIED");
    static const FormWord kDeleting = GetNotifyEnum(u"NOTIFY_TEJ_TACT_DELETING");
    if (!n) {
        return 0;
    }
    if (number == kPrefsChanged) {
        FormWinRefreshObj(form, kTActObjDuration);
        editor.AdjustFieldAppearances();
    } else if (number == kListChanged || number == kListDeleted || number == kListMerged) {
        listNotice(form, editor, *n, number == kListDeleted, number == kListMerged);
    } else if (number == kAdded || number == kModified) {
        // For added and modified activities lData1 is a pointer to the record and lData2 its
        // record number; a null pointer is ignored.
        if (const auto* activity = reinterpret_cast<const FTimeActivityFType*>(n->lData1)) {
            editor.NotifyFTActWritten(*activity, int32_t(n->lData2));
        }
    } else if (number == kDeleting) {
        // A deletion brings no record: lData1 is the activity's date in packed form. The text of
        // the notice's object tells whether it came from another user, which the editor is told as
        // its last argument.
        DateType date;
        date.Set(uint32_t(n->lData1));
        editor.NotifyFTActDeleted(date, int32_t(n->lData2), n->object.text() == kNotificationSourceRemote);
    }
    return 0;
}

// Answers 1 for a command it knows, even if nothing came of it, such as a deletion the user
// declined or notes without a worker; 0 means the command is not one of these.
FormWord menuCommand(FormWinType* form, TimeActivity& editor, int16_t id) {
    switch (id) {
    case kMenuRevert:
        editor.Revert();
        FormWinSelectObj(form, kTActObjDate, kFocusTypeMove);
        FormWinRefresh(form);
        return 1;
    case kMenuNew:
        // The new activity keeps the date now in the window; record number 0 marks it as not
        // stored.
        editor.Restart(editor.current().date, 0);
        return 1;
    case kMenuDelete: {
        const Prefs* prefs = PrefGetPref();
        // The question is asked only if the warnOnDel preference is on; declining it leaves the
        // activity and the window as they were.
        if (prefs && prefs->warnOnDel() &&
            !ConfirmMsg(kQuestions, kDeleteTitle, kDeleteText, FormWinGetWindow(form))) {
            return 1;
        }
        editor.Delete();
        editor.AdjustFieldAppearances();
        FormWinRefresh(form);
        return 1;
    }
    case kMenuNotes:
        if (editor.current().employee > 0) {
            Notepad(FormWinGetWindow(form), 0, editor.current().employee);
        }
        return 1;
    default:
        return 0;
    }
}

// The window leaves its editor.
void detach(FormWinType* form, TimeActivity& editor) {
    editor.setWindow(nullptr);
    FormWinSetRefCon(form, nullptr);
    undecorate();
    TimeActivityForget(&editor);
}

FormWord dispatch(FormWinType* form, TimeActivity& editor, int16_t message, int16_t id, FormWord d1,
                  FormWord d2) {
    switch (message) {
    // Here and for field checks 0 lets the form go on and 1 stops it, the reverse of the editor's
    // own true for valid.
    case kFMValidateForm:
        return editor.Validate() ? 0 : 1;
    case kFMSave:
        return save(editor);
    case kFMObjMsg7: {
        // d2 points to a variant of field values. Only one that holds a BalType is checked; a null
        // pointer or another kind of value passes with 0. The low word of d1 says whether a
        // failure is to be reported to the user.
        const auto* value = reinterpret_cast<const FormFieldValue*>(d2);
        const BalType* amount = value ? std::get_if<BalType>(value) : nullptr;
        return amount && !editor.ValidateField(id, *amount, (d1 & 0xFFFF) != 0) ? 1 : 0;
    }
    case kFMObjCommand:
        // The notes button does what the notes command does.
        return id == kMenuNotes ? menuCommand(form, editor, id) : editor.ProcessButtonClick(id);
    case kFMIsDirty:
        return editor.IsDirty() ? 1 : 0;
    case kFMObjChanged:
        editor.FldDataChanged(id);
        return 0;
    case kFMLoadData:
        editor.GetData();
        return 0;
    case kFMRestart:
        // For any code but a reload, work left open on the form's connection is rolled back. This
        // comes before the connection is replaced by the editor's, which may be a different one by
        // now; the other way round the rollback would hit the new connection.
        if (int16_t(d1) != kTActReload) {
            if (store::TFCoreDataAccess* c = FormMgrGetConnection(FormWinGetMgr(form))) {
                c->rollback();
            }
        }
        FormMgrSetConnection(FormWinGetMgr(form), editor.connection().get());
        // Notes the request for the restart code, such as kTActPrevious (-4) or kTActNext (-3);
        // GetData acts on it when kFMLoadData arrives.
        editor.SetGetDataInfo(int16_t(d1));
        return 0;
    case kFWNotice:
        return notice(form, editor, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFMMenuCommand:
        return menuCommand(form, editor, id);
    case kFMObjMsg45:
        if (id == kDividerObj) {
            drawDivider(reinterpret_cast<const QRectF*>(d2));
        }
        return 0;
    case kFWSaveDesktop:
        if (form->window) {
            TimeActivityBatchCommand command;
            SaveWindowRestoreInfo(form->window, kTimeActivityBatchKind, &command);
        }
        return 0;
    case kFMAskSave:
        return editor.OkToCloseForm(int16_t(d1), d2 != 0);
    case kFWRunning:
        editor.AdjustFieldAppearances();
        TimeCheckNonTimecardEmployee(editor.connection().get(), editor.current().employee);
        return 0;
    // A modal window answers 0 and so stays out of the saved desktop; its editor belongs to a
    // caller that would not be there on restoring.
    case kFWJoinsDesktop:
        return editor.isModal() ? 0 : 1;
    case kFWBatchCommand: {
        // The answer is a bare pointer, so the static keeps the command alive after the return.
        // The next such message, from whichever window, destroys it; the receiver must not keep or
        // delete it.
        static std::unique_ptr<BatchCommand> last;
        last = std::make_unique<TimeActivityBatchCommand>();
        return FormWord(reinterpret_cast<intptr_t>(last.get()));
    }
    case kFMValidateMenuItem: {
        const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
        return item && item->item && editor.validateUserInterfaceItem(*item->item) ? 1 : 0;
    }
    default:
        return 0;
    }
}

} // namespace

FormWord TimeActFormProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                         FormWord) {
    TimeActivity* editor = editorOf(form);
    // With no editor there is nothing to act on, and kFWWindowID gets 0 even with one.
    if (!editor || message == kFWWindowID) {
        return 0;
    }
    switch (message) {
    case kFWInit:
        return open(form, *editor);
    case kFMClose:
        return 0;
    case kFWDeleted:
        // Detaching comes first because it still uses the editor, which the next step may delete.
        // Nothing may touch the editor after that.
        detach(form, *editor);
        // The editor goes with its window; a modal window's belongs to the one who ran it.
        if (!editor->isModal()) {
            delete editor;
        }
        return 0;
    default:
        return dispatch(form, *editor, message, id, d1, d2);
    }
}

// Passes this as the window's ref con, which is where the form procedure finds the editor. From
// then on the window owns the editor, so it has to be on the heap.
bool TimeActivity::Edit(bool separateWindow) {
    FormBuildArgs args = buildArgs(*this);
    const FormDataRef data = FormDataRef::of(&current());
    FormWinType* form =
        separateWindow
            ? FormWinMultiPosCreate(nullptr, kTimeActivityForm, kTimeActivityPositions, &TimeActFormProc,
                                    data, 0, nullptr, 0, 0, this, false, nullptr, std::move(args))
            : FormWinCreate(nullptr, kTimeActivityForm, &TimeActFormProc, data, 0, nullptr, 0, 0, this, false,
                            nullptr, std::move(args));
    return form && form->window;
}

int32_t TimeActivity::EditModal(QObject* parent) {
    // Set before the window is created, because the form procedure reads it while the window runs:
    // it keeps kFWDeleted from deleting an editor the caller still needs.
    modal_ = true;
    int32_t result = 0;
    FormWinCreate(nullptr, kTimeActivityForm, &TimeActFormProc, FormDataRef::of(&current()), 0, parent, 0, 0,
                  this, true, &result, buildArgs(*this));
    // A closed modal window may be freed on a later turn: it must not reach this editor then.
    if (FormWinType* left = window()) {
        detach(left, *this);
    }
    // A result below 0 is answered as 0, the same as a window that did not open.
    return result > 0 ? result : 0;
}

bool TimeActivityDecorationsMade() {
    const Decorations& d = decorations();
    // True only if both pictures and both fonts are there; a failed font pair or a missing picture
    // gives false even with windows open.
    return d.windows > 0 && !d.left.isNull() && !d.right.isNull() && d.heading != 0 && d.status != 0;
}

// May be called repeatedly: the handler is made on the first call and lives until the program
// ends.
void TimeActivityInitMod() {
    static std::unique_ptr<TimeActivityBatchHandler> handler;
    if (!handler) {
        handler = std::make_unique<TimeActivityBatchHandler>();
    }
}
