#pragma once

// The to-do list (list 19): dated notes with a done flag, ordered open before done, then by remind date and
// text. Saving a to-do keeps its task in the system calendar as the user asked, once the save committed.
// Done to-dos can be purged up to a date.

#include "core/base/DateType.h"
#include "lists/engine/EdList.h"
#include "records/ListRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct ToDoEdit : EdListViewEditBase {
    QString text;
    DateType remindDate; // the day; the record keeps it as a date object
    uint8_t isDone = 0;
    uint8_t addToiCal = 0;
    uint8_t editFlag = 0; // carried between record and buffer, not otherwise used
    uint8_t mIsHidden = 0;
    bool operator==(const ToDoEdit& o) const {
        return text == o.text && remindDate == o.remindDate && isDone == o.isDone &&
               addToiCal == o.addToiCal && editFlag == o.editFlag && mIsHidden == o.mIsHidden;
    }
};

inline constexpr int16_t kToDoWarnEmpty = 497;
inline constexpr int16_t kToDoObjText = 14301;
// A new to-do is refused once the highest record number in use reaches this.
inline constexpr int32_t kToDoHighestRecNum = 10000;
inline constexpr int kToDoKeyChars = 99;
inline constexpr int kToDoRowChars = 98;

class ToDoEdList : public EdListTemplate<ToDo, ToDoEdit> {
public:
    ToDoEdList();

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;
    // Writes the to-do; with a connection the calendar follows once the outermost commit went through.
    int32_t WriteElement(EdListConnection* connection, int16_t recNum,
                         const EdListItemHdrType& record) override;
    // Deletes the done to-dos dated on or before the date that nothing marked used, in one store
    // transaction; false when a delete or the commit failed (nothing deleted).
    bool Purge(EdListConnection* connection, std::vector<EdListPurge>& purges, const DateType& date) override;
    QString RecordName(const EdListItemHdrType& record) const override;

    // 0 when the buffer may be saved for the to-do (0: a new one), else the warning.
    int16_t ValidationWarning(const ToDoEdit& edit, int16_t recNum) const;
    void FillEdit(int16_t recNum, ToDoEdit& edit);

private:
    QByteArray detailsBuffer_;
};

// The search key of a typed text: without leading white space and line breaks, up to the first line feed,
// at most 99 characters.
QString ToDoText2Desc(const QString& text);
// The calendar task of a saved to-do, as the calendar takes it.
QVariantMap ToDoCalendarTask(int16_t recNum, const ToDo& todo);

std::unique_ptr<EdListType> makeToDoList();
ToDoEdList* gpToDoList();
