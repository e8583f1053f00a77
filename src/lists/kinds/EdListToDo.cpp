/*
 * Keeps the to-do list: its texts, reminder dates and done marks, and the matching tasks in the
 * calendar. Editing runs from FillEdit, which loads the buffer, through ValidationWarning to the
 * conversion into a record, which WriteElement stores. The calendar is changed only after the
 * store commits, and FillEdit asks the calendar whether a task exists. Purging removes finished
 * to-dos up to a date in one transaction. Entry 0 of the list serves as the search key, so setting
 * or clearing the key overwrites it.
 */
#include "lists/kinds/EdListToDo.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "core/base/StringExt.h"
#include "core/values/DateExt.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/ListKindHooks.h"
#include "records/RecordEntity.h"

#include <QDebug>

namespace {

ToDoEdit* editOf(intptr_t p) {
    return dynamic_cast<ToDoEdit*>(reinterpret_cast<EdListViewEditBase*>(p));
}

DateType today() {
    return GetSystemDate();
}

// An invalid date gives an empty text, so undated to-dos show a blank cell.
QString dateText(const QDateTime& date) {
    return date.isValid() ? DateToNSString(DateExt::dateType(date)) : QString();
}

} // namespace

// Makes a one-line key from a to-do's text: leading white space goes, the first line break ends
// it, and the rest is cut to kToDoKeyChars. For example, a blank line followed by "Call bank" and
// a second line gives "Call bank"; a text of white space alone gives an empty key.
QString ToDoText2Desc(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace()) {
        ++start;
    }
    QString key = text.mid(start);
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key[i] == QLatin1Char('\n') || key[i] == QLatin1Char('\r')) {
            key.truncate(i);
            break;
        }
    }
    return EdListCutText(key, kToDoKeyChars);
}

// The list's id and the record number identify the task, the same pair that hasTask and deleteTask
// are given, so both must stay in step.
QVariantMap ToDoCalendarTask(int16_t recNum, const ToDo& todo) {
    return {{QStringLiteral("eventType"), int(kToDoListID)},
            {QStringLiteral("transNum"), int(recNum)},
            {QStringLiteral("eventTitle"), todo.toDoText},
            {QStringLiteral("reminderDate"), todo.remindDate},
            {QStringLiteral("eventDescription"), todo.toDoText},
            {QStringLiteral("doneFlag"), todo.isDone}};
}

ToDoEdList::ToDoEdList() : EdListTemplate(cToDosTableID, kToDoListID, 1, 20, 99, 4095, ToDoCompare) {}

QString ToDoEdList::RecordName(const EdListItemHdrType& record) const {
    const auto* r = dynamic_cast<const ToDo*>(&record);
    return r ? r->toDoText : QString();
}

int16_t ToDoEdList::ValidationWarning(const ToDoEdit& edit, int16_t recNum) const {
    if (edit.text.isEmpty()) {
        return kToDoWarnEmpty;
    }
    // Only a new to-do needs a free record number; existing ones can still be saved when the list
    // is full.
    if (recNum <= 0 && HighestUsedRecNum() >= kToDoHighestRecNum) {
        return 84;
    }
    return 0;
}

// The buffer is reset first so nothing stays from the entry edited before. A new to-do is dated
// today and gets no further values.
void ToDoEdList::FillEdit(int16_t recNum, ToDoEdit& edit) {
    edit = ToDoEdit();
    if (recNum <= 0) {
        edit.remindDate = today();
        return;
    }
    const ToDo& r = *GetElement(recNum, connection);
    edit.text = r.toDoText;
    edit.remindDate = r.remindDate.isValid() ? DateExt::dateType(r.remindDate) : DateType();
    edit.isDone = r.isDone ? 1 : 0;
    edit.editFlag = r.editFlag;
    // Taken from the calendar and not from the record, so the box shows whether a task exists at
    // this moment.
    edit.addToiCal = ListCalendar().hasTask(kToDoListID, recNum) ? 1 : 0;
    edit.mIsHidden = EdListIsItemActive(connection, this, recNum) ? 0 : 1;
}

// Stores the record through the base class and then plans the calendar's change. A failed write, a
// missing connection or a record of another type returns before anything is planned.
int32_t ToDoEdList::WriteElement(EdListConnection* c, int16_t recNum, const EdListItemHdrType& record) {
    const int32_t written = EdListType::WriteElement(c, recNum, record);
    const auto* todo = dynamic_cast<const ToDo*>(&record);
    if (!c || written <= 0 || !todo) {
        return written;
    }
    // The calendar hears of the to-do only once the store has it: an aborted save leaves no task behind.
    const ToDo saved = *todo;
    // The lambda holds its own copy of the to-do because the caller's record may be gone when it
    // runs. The connection is held only as a pointer and must still exist then.
    c->afterCommit([c, recNum, saved] {
        ListCalendarService& calendar = ListCalendar();
        if (saved.addToiCal) {
            calendar.handleToDo(ToDoCalendarTask(recNum, saved), c);
        } else if (calendar.hasTask(kToDoListID, recNum)) {
            calendar.deleteTask(kToDoListID, recNum, c);
        }
    });
    return written;
}

// Returns true only when each deletion and the commit succeeded. A list not marked for purging
// still opens and closes its transaction, but loses no entries.
bool ToDoEdList::Purge(EdListConnection* c, std::vector<EdListPurge>& purges, const DateType& date) {
    if (!c) {
        return false;
    }
    // The size is checked first because the list's id is the index into the purges. A null bitmap
    // later means that no entry is held back as used.
    const bool marked = size_t(listId) < purges.size() && purges[size_t(listId)].purgeList();
    const TFBitMap* used = marked ? purges[size_t(listId)].usedBitmap() : nullptr;
    const QDate last = DateToQDate(date);
    c->beginTransaction();
    bool ok = true;
    if (marked) {
        const int32_t highest = std::min<int32_t>(HighestUsedRecNum(), kEdListMaxRecNum);
        // The first failed deletion ends the loop. The counter is wider than a record number, so
        // stepping past the highest one cannot wrap around.
        for (int32_t r = 1; ok && r <= highest; ++r) {
            Percent(1);
            const ToDo* todo = GetElement(int16_t(r));
            if (todo->GetDeleted() || (used && used->GetBit(r))) {
                continue;
            }
            const QDate remind = DateToQDate(DateExt::dateType(todo->remindDate));
            // The purge date itself counts: with 31 March, a done to-do of that day goes and one
            // of 1 April stays. Open or undated to-dos stay, and an invalid purge date removes
            // nothing.
            if (todo->isDone && remind.isValid() && last.isValid() && remind <= last) {
                ok = EdListDeleteElement(c, this, 0, int16_t(r));
            }
        }
    }
    const bool committed = c->endTransaction(ok);
    if (!committed) {
        qWarning().noquote() << "to-dos: the purge could not be committed at" << __FILE__ << __LINE__;
    }
    return ok && committed;
}

intptr_t ToDoEdList::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    if (intptr_t answer = 0; ListKindFormMessage(this, view, message, p1, p2, p3, &answer)) {
        return answer;
    }
    EdListView* v0 = views.empty() ? nullptr : views[0].get();
    switch (message) {
    // p2 is the record number, 0 or less for a new to-do, and p3 the buffer to fill.
    case kEdProcPreFillEdit:
        if (ToDoEdit* edit = editOf(p3)) {
            FillEdit(int16_t(p2), *edit);
        }
        return 0;
    case kEdProcValidateEdit: {
        const ToDoEdit* edit = v0 ? dynamic_cast<const ToDoEdit*>(v0->editItem) : nullptr;
        if (!edit) {
            return 0;
        }
        if (const int16_t warning = ValidationWarning(*edit, v0->editRecNum); warning != 0) {
            ListFormWarning(reinterpret_cast<TFWindowRef>(p1), warning, kToDoObjText);
            return 0;
        }
        return 1;
    }
    case kEdProcEditToRecord: {
        const ToDoEdit* edit = editOf(p1);
        auto* record = dynamic_cast<ToDo*>(reinterpret_cast<EdListItemHdrType*>(p2));
        if (edit && record) {
            record->toDoText = edit->text;
            // A date that is not legal is stored as an invalid one, which rows show as blank and
            // Purge passes over.
            record->remindDate = LegalDate(edit->remindDate, false)
                                     ? DateExt::dateWithDateType(&edit->remindDate)
                                     : QDateTime();
            record->isDone = edit->isDone != 0;
            record->addToiCal = edit->addToiCal != 0;
            record->editFlag = edit->editFlag;
            record->SetIsHidden(edit->mIsHidden != 0);
        }
        return 0;
    }
    case kEdProcPopupRow: {
        // The high half of p1 is the row: 0x00030000 asks for row 3. The display index turns it
        // into a record number, and a result below 1 adds no cells.
        const int16_t rec = EdListIndexToItem(this, int16_t(p1 >> 16), kEdListDisplayIndex);
        auto* row = reinterpret_cast<PopUpRow*>(p2);
        if (rec > 0 && row) {
            const ToDo& r = *GetElement(rec);
            const auto* popup = reinterpret_cast<PopUpList*>(p3);
            // The first cell holds the check-mark icon of a done to-do, or an empty text.
            const QString none;
            if (r.isDone) {
                AppendPopUpObject(popup, *row, 0, kPopupCellObject, GetEdListCheckIcon(false));
            } else {
                AppendPopUpObject(popup, *row, 0, kPopupCellText, reinterpret_cast<intptr_t>(&none));
            }
            // The cells are given the addresses of these local strings, so the strings must stay
            // alive until the calls below are done.
            const QString date = dateText(r.remindDate);
            const QString text = EdListCutText(r.toDoText, kToDoRowChars);
            AppendPopUpObject(popup, *row, 1, kPopupCellText, reinterpret_cast<intptr_t>(&date));
            AppendPopUpObject(popup, *row, 2, kPopupCellText, reinterpret_cast<intptr_t>(&text));
        }
        return 0;
    }
    case kEdProcSetKeyName:
        GetElement(0)->toDoText =
            p2 == -1 ? EdListMaxName() : ToDoText2Desc(*reinterpret_cast<const QString*>(p2));
        return 0;
    case kEdProcClearKeyName:
        *GetElement(0) = ToDo();
        return 0;
    case kEdProcGetName:
    case kEdProcGetDropString:
        if (auto* text = reinterpret_cast<QString*>(p2)) {
            *text = GetElement(int16_t(p1))->toDoText;
        }
        return 0;
    case kEdProcCanDelete:
        return 1;
    case kEdProcGetListName:
        if (auto* text = reinterpret_cast<QString*>(p1)) {
            *text = GetIndNSString(p2 != 0 ? 850 : 800, 18);
        }
        return 0;
    case kEdProcSetNewItemName:
        // Answers 0 when the text was taken and 1 when the buffer or text is missing. The whole
        // text is kept here, unlike in the search key.
        if (ToDoEdit* edit = editOf(p1); edit && p2) {
            *edit = ToDoEdit();
            edit->text = *reinterpret_cast<const QString*>(p2);
            edit->remindDate = today();
            return 0;
        }
        return 1;
    case kEdProcGetEditName:
        if (const ToDoEdit* edit = editOf(p1); edit && p2) {
            *reinterpret_cast<QString*>(p2) = edit->text;
        }
        return 0;
    case kEdProcInitViews:
        EdListSetViewIds(v0, {.windowId = 15420, .formId = 14300, .popupListId = 15553, .critResId = 3013});
        return 0;
    case kEdProcCritChoiceCount:
        return EdListTwoChoiceCount(this, view);
    case kEdProcCritChoiceName:
        EdListTwoChoiceName(p1, p2, 4025, 24, 25);
        return 0;
    case kEdProcRowAttributes: {
        const int16_t rec = int16_t(p2);
        if (rec <= 0) {
            return 0;
        }
        const ToDo& r = *GetElement(rec);
        detailsBuffer_ = StringExt::bufferWithNULLSeparatedStrings(
            {r.isDone ? AppServices::localizedString(QStringLiteral("Done")) : QStringLiteral(" "),
             dateText(r.remindDate), EdListCutText(r.toDoText, kToDoRowChars)});
        // The answer points into a member of the list, so it outlives this call, but the next
        // request for row attributes replaces its contents.
        return reinterpret_cast<intptr_t>(&detailsBuffer_);
    }
    case kEdProcSetTimeStamp:
        if (auto* record = dynamic_cast<ToDo*>(reinterpret_cast<EdListItemHdrType*>(p1))) {
            record->timeStamp = uint32_t(p2);
        }
        return 0;
    case kEdProcEditIsActive: {
        const ToDoEdit* edit = editOf(p1);
        return edit && edit->mIsHidden == 0 ? 1 : 0;
    }
    default:
        return EdListPlainProc(this, message, p1, p2);
    }
}

std::unique_ptr<EdListType> makeToDoList() {
    return std::make_unique<ToDoEdList>();
}

ToDoEdList* gpToDoList() {
    return dynamic_cast<ToDoEdList*>(EdListTypeToList(kToDoListID));
}
