// The calendar link through the program: memorized reminders as recurring all-day events, to-dos as
// tasks kept in step both ways, the company calendar's questions, and the links of each login.
// python3-icalendar (Debian's, /usr/bin/python3) reads every calendar file the tests write.

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/ToDoListWindow.h"
#include "centers/transwindows/TransWindowPayments.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListMTrans.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EdListToDo.h"
#include "lists/kinds/MTransSchedule.h"
#include "purchases/PurchaseForm.h"
#include "records/ListRecords.h"
#include "records/RecordIO.h"
#include "sdk/ICalManager.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/FormEngineUI.h"
#include "support/ProgramCompany.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransRecord.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

using programtest::turn;
using namespace sdkcal;

namespace {

// Midnight in UTC, so that the calendar date does not shift with the time zone of the machine.
QDateTime day(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc());
}

// A calendar file as another program would leave it.
void writeFile(const QString& path, const QByteArray& text) {
    // The file is closed, and so flushed, when f goes out of scope, which puts the text on disk
    // before the caller has the store look for changes. A failed assertion leaves only this
    // helper; the calling test goes on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

class CalendarLink : public programtest::ProgramCompanyBase {
protected:
    // Set in the constructor, so the login is in place before the fixture's start-up runs.
    // Calendar links are kept per login, and links() can count them by this name.
    CalendarLink() { SetLoginName(QStringLiteral("pat")); }
    void TearDown() override {
        ProgramCompanyBase::TearDown();
        // The login name outlives the fixture, so it is cleared here to keep it out of the next
        // test.
        SetLoginName(QString());
        // Every file the tests wrote reads in another iCalendar reader.
        for (const QFileInfo& f :
             QDir(calendarsPath()).entryInfoList({QStringLiteral("*.ics")}, QDir::Files)) {
            QProcess python;
            python.start(
                QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, icalendar; icalendar.Calendar.from_ical(open(sys.argv[1], "
                                "'rb').read())"),
                 f.absoluteFilePath()});
            // from_ical raises an exception on a file it cannot read, which ends Python with a
            // nonzero exit code. The error output then goes into the failure message.
            ASSERT_TRUE(python.waitForFinished(30000));
            EXPECT_EQ(python.exitCode(), 0)
                << f.fileName().toStdString() << python.readAllStandardError().toStdString();
        }
    }
    platform::CalendarStore& store() { return platform::CalendarStore::shared(); }
    // Dereferences iCalMgr() unchecked, so it may be used only while that is not null. Tests
    // assert this after they open the company again.
    iCalManager& manager() { return *iCalMgr(); }
    QString mainFile() const {
        // The file is named after the calendar's id, not its title. The id changes when a calendar
        // is made anew, so the path is worked out at each call.
        return QDir(calendarsPath()).filePath(iCalMgr()->mainCalendarUUID() + ".ics");
    }
    // A memorized transaction saved with its reminder and its calendar box ticked.
    int16_t memorize(const char* name, int16_t freq, int16_t count, QDateTime next, QDateTime second = {}) {
        MTrans m;
        m.name = QString::fromLatin1(name);
        m.tView = 3;
        // count goes into numLeft, where 1 means without end: a monthly entry with 12 gives
        // COUNT=12, with 1 it gives no COUNT. second matters for the twice-a-month frequency,
        // which needs two days.
        m.freq = freq;
        m.numLeft = count;
        m.enterType = kMTransRemind;
        m.nextDate = next;
        m.subseqDate = second;
        m.addToiCal = true;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        // What the list's save does: the entry stored, and the calendar told once that commits.
        c->beginTransaction();
        // Record 0 adds a new entry, and the call returns the number it was given. HandleCalendar
        // needs that number, so the write has to come first.
        const int16_t rec = int16_t(EdListWriteElement(c.get(), gpMTransList(), 0, 0, m));
        gpMTransList()->HandleCalendar(c.get(), m, rec);
        // An expectation rather than an assertion, because gtest's fatal assertions cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return rec;
    }
    // Only writes the to-do. Unlike memorize(), it does not call turn(), so a test has to do that
    // before it looks at the calendar.
    int16_t todo(const char* text, QDateTime remind, bool inCalendar = true) {
        ToDo t;
        t.toDoText = QString::fromLatin1(text);
        t.remindDate = remind;
        t.addToiCal = inCalendar;
        return write(EdListTypeToList(kToDoListID), 0, t);
    }
    static const ToDo& todoAt(int16_t rec) {
        // The cast is unchecked, so rec must be the number of an existing to-do. The reference
        // points into the list; copy the element before changing it, as the two-way test does.
        return *static_cast<const ToDo*>(EdListTypeToList(kToDoListID)->GetElement(rec));
    }
    // Counts the stored link records, for one login or, with an empty name, for every login. It
    // reads through a new connection and so sees what was saved, not what the manager holds in
    // memory.
    int links(const QString& user = QString()) {
        auto c = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
        store::Error e;
        int n = 0;
        for (const auto& o :
             c->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("iCalSettings")), &e))
            n += user.isEmpty() || o->value(u"userName").toString() == user ? 1 : 0;
        return n;
    }
    // The program's calendar folder for this test (set by the fixture's start-up).
    QString calendarsPath() const { return dir.filePath(QStringLiteral("Calendars")); }
};

TEST(CalendarRules, RecurrenceRulesAndNotes) {
    const QDate first(2027, 2, 1), fifteenth(2027, 2, 15);
    const struct {
        // An occurrence count of 1 stands for no limit and leaves COUNT out, so {6, 1} gives plain
        // FREQ=MONTHLY where {6, 12} adds COUNT=12.
        int frequency, occurrences;
        // Used by frequency 4 alone in these cases: the days of first and second, the 1st and the
        // 15th, become BYMONTHDAY=1,15.
        QDate second;
        const char* rule;
    } cases[] = {
        {6, 12, {}, "FREQ=MONTHLY;COUNT=12"},
        {6, 1, {}, "FREQ=MONTHLY"},
        {4, 1, fifteenth, "FREQ=MONTHLY;BYMONTHDAY=1,15"},
        {1, 1, {}, "FREQ=DAILY"},
        {3, 4, {}, "FREQ=WEEKLY;INTERVAL=2;COUNT=4"},
        {5, 1, {}, "FREQ=WEEKLY;INTERVAL=4"},
        {7, 1, {}, "FREQ=MONTHLY;INTERVAL=3"},
        {8, 2, {}, "FREQ=MONTHLY;INTERVAL=6;COUNT=2"},
        {9, 1, {}, "FREQ=YEARLY"},
        {15, 1, {}, ""},
        {12, 3, {}, ""},
    };
    // Frequencies 12 and 15 have no rule, and the answer is an empty string even when a count is
    // given.
    for (const auto& c : cases)
        EXPECT_EQ(BuildRecurrenceRule(c.frequency, c.occurrences, first, c.second),
                  QString::fromLatin1(c.rule))
            << c.frequency << "/" << c.occurrences;
    const QDateTime now = day(2027, 1, 5);
    // A changed note is appended under a heading and the old text stays in front, so after two
    // changes all three texts are there in order. With no earlier note, or with an unchanged one,
    // no heading is added.
    const QString once = NotesAfterChange(QStringLiteral("first"), QStringLiteral("second"), now);
    const QString twice = NotesAfterChange(once, QStringLiteral("third"), now);
    EXPECT_TRUE(twice.startsWith(QStringLiteral("first\n\n**Notes Created on:\n")));
    EXPECT_TRUE(twice.contains(QStringLiteral("second\n\n**Notes Created on:\n")));
    EXPECT_TRUE(twice.endsWith(QStringLiteral("\nthird")));
    EXPECT_EQ(NotesAfterChange(QString(), QStringLiteral("x"), now), QStringLiteral("x"));
    EXPECT_EQ(NotesAfterChange(QStringLiteral("x"), QStringLiteral("x"), now), QStringLiteral("x"));
}

TEST_F(CalendarLink, AMonthlyReminderBecomesAnAllDayEventInTheCompanyCalendar) {
    // manager() would dereference a null pointer without this check.
    ASSERT_NE(iCalMgr(), nullptr);
    const int16_t rent = memorize("Rent", kMTransFreqMonthly, 12, day(2027, 2, 1));
    ASSERT_FALSE(manager().mainCalendarUUID().isEmpty());
    // No calendar was chosen beforehand: the first reminder makes one titled after the company.
    EXPECT_EQ(store().calendarWithId(manager().mainCalendarUUID())->title, QStringLiteral("Acme"));
    EXPECT_TRUE(manager().getIsAlreadyIniCal(kEventMemorized, rent));
    const QList<platform::CalendarItem> items = store().items(manager().mainCalendarUUID());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].rrule, QStringLiteral("FREQ=MONTHLY;COUNT=12"));
    EXPECT_EQ(items[0].date, QDate(2027, 2, 1));
    QFile file(mainFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // VALUE=DATE without a time is what makes the event an all-day one in iCalendar.
    EXPECT_TRUE(text.contains("DTSTART;VALUE=DATE:20270201")) << text.toStdString();
    // Twice a month on the 1st and the 15th, without end; a change of the notes keeps the earlier one.
    const int16_t pay = memorize("Payroll", 4, kMTransNoLimit, day(2027, 2, 1), day(2027, 2, 15));
    ASSERT_TRUE(manager().getIsAlreadyIniCal(kEventMemorized, pay));
    // The order of the items is not relied on, so the event is searched for by title. The flag
    // keeps the test from passing when the loop finds nothing to compare.
    bool found = false;
    for (const platform::CalendarItem& i : store().items(manager().mainCalendarUUID()))
        if (i.title == QStringLiteral("Payroll")) {
            found = true;
            EXPECT_EQ(i.rrule, QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=1,15"));
        }
    EXPECT_TRUE(found);
    QProcess python;
    // Prints title and rule for each event. An event without RRULE would make the script fail,
    // which is fine here because both events repeat.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, icalendar\n"
                                 "c = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                                 "for e in c.walk('VEVENT'):\n"
                                 "    print(e.get('SUMMARY'), e.get('RRULE').to_ical().decode())\n"),
                  mainFile()});
    ASSERT_TRUE(python.waitForFinished(30000));
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Rent FREQ=MONTHLY;COUNT=12"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Payroll FREQ=MONTHLY;BYMONTHDAY=1,15"))) << out.toStdString();
    // Deleting the reminder's event drops its link at once.
    EXPECT_TRUE(manager().deleteExistingICalEvent(kEventMemorized, rent));
    EXPECT_FALSE(manager().getIsAlreadyIniCal(kEventMemorized, rent));
    // The link that remains is Payroll's; only the one for rent was dropped.
    EXPECT_EQ(links(), 1);
    failShown();
}

TEST_F(CalendarLink, ToDosFollowTheirTasksBothWays) {
    const int16_t call = todo("Call the bank", day(2027, 1, 10));
    // The link is made after the write has returned, so it is looked up only after a turn.
    turn();
    ASSERT_TRUE(manager().getIsAlreadyIniCal(kEventToDo, call));
    const QString calendar = manager().mainCalendarUUID();
    QList<platform::CalendarItem> tasks = store().items(calendar);
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_TRUE(tasks[0].isTask);
    // Another program ticks it done and adds a task of its own.
    QFile file(mainFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    text.replace("STATUS:NEEDS-ACTION", "STATUS:COMPLETED");
    // Renaming the property to a nonstandard X- one leaves the task without a modification time,
    // so the tick has to be noticed without a newer stamp to go by.
    text.replace("LAST-MODIFIED:", "X-WAS:");
    // The foreign task goes in before the closing line, with lines ended by CR and LF as iCalendar
    // requires.
    text.replace("END:VCALENDAR",
                 "BEGIN:VTODO\r\nUID:elsewhere-1\r\nSUMMARY:Order checks\r\nDUE;VALUE=DATE:20270120\r\n"
                 "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR");
    writeFile(mainFile(), text);
    // The file was changed behind the store's back. checkForChanges makes it read the folder
    // again, and the turn lets the lists follow.
    store().checkForChanges();
    turn();
    EXPECT_TRUE(todoAt(call).isDone);
    int16_t added = 0;
    EdListType* list = EdListTypeToList(kToDoListID);
    // Record numbers start at 1, so 0 can stand for not found. The dynamic_cast passes over
    // records that hold no to-do.
    for (int16_t rec = 1; rec < list->GetElementsSize(); ++rec)
        if (const auto* t = dynamic_cast<const ToDo*>(list->GetElement(rec));
            t && t->toDoText == "Order checks")
            added = rec;
    ASSERT_GT(added, 0);
    EXPECT_EQ(todoAt(added).remindDate.toUTC().date(), QDate(2027, 1, 20));
    // The write that came from the calendar left the flag down: the next change of ours reaches it.
    EXPECT_FALSE(manager().doingExternalTaskUpdate());
    ToDo changed = todoAt(call);
    changed.toDoText = QStringLiteral("Call the bank again");
    changed.addToiCal = true;
    {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        // Passing the existing record number overwrites that to-do, where 0 would add a second
        // one.
        EdListWriteElement(c.get(), list, 0, call, changed);
        ASSERT_TRUE(c->endTransaction(true));
    }
    turn();
    bool renamed = false;
    for (const platform::CalendarItem& i : store().items(calendar))
        renamed |= i.title == QStringLiteral("Call the bank again");
    EXPECT_TRUE(renamed);
    // A task deleted elsewhere clears the to-do's calendar mark and its link.
    QString error;
    // A second CalendarStore on the same folder plays the other program. The shared store learns
    // of the removal only through checkForChanges.
    ASSERT_TRUE(
        platform::CalendarStore(calendarsPath()).removeItem(calendar, QStringLiteral("elsewhere-1"), &error));
    store().checkForChanges();
    turn();
    EXPECT_FALSE(manager().getIsAlreadyIniCal(kEventToDo, added));
    failShown();
}

TEST_F(CalendarLink, TheCompanyCalendarsQuestionsAndItsDeletion) {
    // Calendars named Acme and Acme1 exist: "Create New" makes Acme2.
    platform::CalendarStore other(calendarsPath());
    ASSERT_FALSE(other.createCalendar(QStringLiteral("Acme")).isEmpty());
    ASSERT_FALSE(other.createCalendar(QStringLiteral("Acme1")).isEmpty());
    // The calendars were made through another store object, so the shared one must reread the
    // folder before it can see that the names are taken.
    store().checkForChanges();
    // The answer is set before memorize(), because the question comes up while that call runs.
    alerts.answer(2); // Create New
    memorize("Rent", kMTransFreqMonthly, 1, day(2027, 2, 1));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("A Calendar named Acme already exists."));
    alerts.shown.clear();
    EXPECT_EQ(store().calendarWithId(manager().mainCalendarUUID())->title, QStringLiteral("Acme2"));
    // value(0) gives an empty item when the list is empty, so a missing event shows as a failed
    // comparison instead of an access out of range.
    EXPECT_EQ(store().items(manager().mainCalendarUUID()).value(0).rrule, QStringLiteral("FREQ=MONTHLY"));
    todo("File taxes", day(2027, 4, 1));
    turn();
    // One link for the reminder and one for the to-do.
    ASSERT_EQ(links(), 2);
    // The calendar program deletes the company calendar (and the other two): every link and the setting go.
    for (const platform::CalendarInfo& c : store().calendars()) {
        // The other two calendars go as well, since a remaining one named Acme would bring the
        // name question back when the next reminder makes its calendar.
        if (c.id != manager().mainCalendarUUID()) {
            ASSERT_TRUE(QFile::remove(QDir(calendarsPath()).filePath(c.id + ".ics")));
        }
    }
    ASSERT_TRUE(QFile::remove(mainFile()));
    store().checkForChanges();
    turn();
    EXPECT_EQ(links(), 0);
    EXPECT_TRUE(manager().mainCalendarUUID().isEmpty());
    {
        auto c = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
        // Read through a new connection, so this checks the stored setting and not just the value
        // the manager holds.
        EXPECT_TRUE(DBReadString(*c, QStringLiteral("companySettings"), QStringLiteral("mainCalendarUUIDKey"))
                        .isEmpty());
    }
    // The next reminder asks nothing and makes a calendar named after the company again.
    memorize("Loan", kMTransFreqMonthly, 6, day(2027, 3, 1));
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_FALSE(manager().mainCalendarUUID().isEmpty());
    failShown();
}

TEST_F(CalendarLink, ACalendarDeletedWhileClosedAsksAndCancelWritesNothing) {
    const int16_t rent = memorize("Rent", kMTransFreqMonthly, 3, day(2027, 2, 1));
    const QString calendar = manager().mainCalendarUUID();
    ASSERT_FALSE(calendar.isEmpty());
    // Another login's link to an item that is gone stays through the start-up check.
    SetLoginName(QStringLiteral("sam"));
    todo("Sam's note", day(2027, 2, 2));
    turn();
    SetLoginName(QStringLiteral("pat"));
    // The name picks out Sam's link; the plain count would include the link for rent as well.
    ASSERT_EQ(links(QStringLiteral("sam")), 1);
    ASSERT_TRUE(reopenWithDesktop());
    EXPECT_EQ(links(QStringLiteral("sam")), 1);
    EXPECT_TRUE(manager().getIsAlreadyIniCal(kEventMemorized, rent));
    // Deleted while the company was closed.
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    ASSERT_TRUE(QFile::remove(QDir(calendarsPath()).filePath(calendar + ".ics")));
    program.delegate().applicationOpenFile(companyFile());
    // Opening the company goes on over several turns of the event loop.
    for (int i = 0; i < 4; ++i)
        turn();
    ASSERT_NE(iCalMgr(), nullptr);
    // The id of the calendar is still remembered although its file is gone. This leftover is what
    // brings up the question below.
    EXPECT_EQ(manager().mainCalendarUUID(), calendar);
    const int before = links();
    // The number picks a button of the alert that is shown. The same 2 that meant Create New in
    // the earlier test means Cancel here.
    alerts.answer(2); // Cancel
    memorize("Loan", kMTransFreqMonthly, 6, day(2027, 3, 1));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("The file is already linked to another calendar."));
    alerts.shown.clear();
    // Nothing written: no calendar, the links as they were.
    EXPECT_TRUE(QDir(calendarsPath()).entryList({QStringLiteral("*.ics")}, QDir::Files).isEmpty());
    EXPECT_EQ(links(), before);
}

// A check recorded with its calendar mark becomes one all-day event without recurrence; the windows'
// and the recording's questions are answered by the link; removing it drops the event and the link.
TEST_F(CalendarLink, ATransactionRecordedWithTheMarkIsOneEvent) {
    const int16_t bank = addAccount("Checking", 0);
    const int16_t rent = addAccount("Rent", 12);
    std::unique_ptr<TEditType> edit = NewTEditType();
    // Makes room for one target besides the entry at index 0, so it must come before both entries
    // are filled.
    ASSERT_TRUE(edit && edit->newT->SetTotTargets(1));
    edit->view = 3;
    TransType& t = *edit->newT;
    t.date = DateType(day(2027, 1, 20));
    t.targs[0].accnt = bank;
    // The two amounts, -500 on the bank account and +500 on the expense, cancel each other out.
    t.targs[0].amount = BalCreate(kBalNegative, 500, 0);
    // The calendar mark sits on the bank entry at index 0, not on the transaction as a whole.
    t.targs[0].addToiCal = true;
    t.targs[1].accnt = rent;
    t.targs[1].amount = BalCreate(kBalPositive, 500, 0);
    t.numAccntTargs = 1;
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    ASSERT_GT(RecordTrans(*EdListStoreAccess(c.get()), *edit, false), 0);
    turn();
    // The number is read only after recording. t refers to the transaction inside edit, so it
    // shows what RecordTrans filled in.
    const int32_t transNum = int32_t(t.transNum);
    ASSERT_GT(transNum, 0);
    const QList<platform::CalendarItem> items = store().items(manager().mainCalendarUUID());
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0].rrule.isEmpty());
    EXPECT_EQ(items[0].date, QDate(2027, 1, 20));
    EXPECT_TRUE(RegisteredTransCalendar().holds(transNum));
    // Asks the same thing as the line above by another route, the one the windows use.
    EXPECT_TRUE(centers::GetIsAlreadyInCal(kEventRecorded, transNum));
    // The company's calendar of recorded transactions removes it once the recording is over.
    RegisteredTransCalendar().remove(transNum);
    // The removal reaches the calendar and the links only after a turn, so nothing is checked
    // before it.
    turn();
    EXPECT_TRUE(store().items(manager().mainCalendarUUID()).isEmpty());
    EXPECT_FALSE(centers::GetIsAlreadyInCal(kEventRecorded, transNum));
    EXPECT_EQ(links(), 0);
    failShown();
}

namespace {

// Answers the modal form windows that open, in order: each step waits for its window and answers it.
class ModalForms {
public:
    // Watches from a timer because a modal window blocks the code that opened it, while timers
    // still fire in the window's own event loop. The lambda captures this, so the object must stay
    // where it was made until the steps are over.
    explicit ModalForms(std::vector<std::function<void(FormWinType*)>> steps) : steps_(std::move(steps)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (next_ >= steps_.size())
                return;
            // A form counts as the next one only if it is visible, modal, active and not the form
            // answered last. The last condition keeps a window that is still closing from using up
            // another step.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->windowModality() != Qt::NonModal && top->isActiveWindow())
                    if (FormWinType* form = FormWinFromWindow(top); form && form != last_) {
                        last_ = form;
                        // last_ is set and next_ moves on before the step runs. A step handles
                        // events while it types, so the timer can fire again inside it, and it
                        // must not answer the same form twice.
                        steps_[next_++](form);
                        return;
                    }
        });
        timer_.start();
    }
    // True as soon as the last step has started, not when it has finished. Let the event loop turn
    // once more before relying on its result.
    bool done() const { return next_ == steps_.size(); }

private:
    std::vector<std::function<void(FormWinType*)>> steps_;
    size_t next_ = 0;
    // Only compared with other pointers, not dereferenced, because the form may be gone by then.
    FormWinType* last_ = nullptr;
    QTimer timer_;
};

void typeInto(FormWinType* form, int16_t id, const QString& text) {
    QLineEdit* line = testsupport::LineEditOf(FormWinGetObj(form, id));
    ASSERT_NE(line, nullptr) << id;
    // Focus first, then select everything, so that the typed text replaces what the field held.
    // The closing Tab leaves the field, which lets the form take the entry over as it would from a
    // user.
    FormWinSelectObj(form, id, kFocusTypeMove);
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Tab);
    QApplication::processEvents();
}

void clickOn(FormWinType* form, int16_t id) {
    FormObj* o = FormWinGetObj(form, id);
    auto* button = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
    ASSERT_NE(button, nullptr) << id;
    // Clicks near the left edge, where a check box or radio button has its mark. The middle of a
    // wide one can lie beyond the label, where Qt ignores the click.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    QApplication::processEvents();
}

// What another iCalendar reader finds in a calendar file: one line per event and task.
QString readBack(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, icalendar\n"
                                 "c = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                                 "for e in c.walk('VEVENT'):\n"
                                 "    print('event', e.get('SUMMARY'), e.decoded('DTSTART'),\n"
                                 "          e.get('RRULE').to_ical().decode() if e.get('RRULE') else '')\n"
                                 "for t in c.walk('VTODO'):\n"
                                 "    print('task', t.get('SUMMARY'), t.decoded('DUE'), t.get('STATUS'))\n"),
                  path});
    // A timeout or a failing script is not reported here. The returned text is then empty or cut
    // short, and the caller's search in it fails.
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace

// A check memorized from Write Checks with a monthly reminder and the calendar box ticked (its event titled
// by the kind and the payee), and a to-do
// made from the To Do List with it ticked: both are in the company's calendar file as another reader sees
// them, and after the company is closed and opened again the program reads them back as its own.
TEST_F(CalendarLink, AMemorizedReminderAndAToDoFromTheirWindowsAreInTheCalendarFileAndReadBack) {
    addAccount("Checking", 0);
    Name landlord(kNameVendor);
    landlord.name = QStringLiteral("Landlord");
    ASSERT_GT(write(EdListTypeToList(kNamesListID), 2, landlord), 0);
    ASSERT_TRUE(DoMenuCommand(138, nullptr));
    turn();
    auto* check = centers::TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(),
                                                               centers::TransKind::Check);
    ASSERT_TRUE(check && check->formWin()) << "Banking > Write Checks";
    typeInto(check->formWin(), PurchObj::kPayee, QStringLiteral("Landlord"));
    typeInto(check->formWin(), PurchObj::kAmount, QStringLiteral("500.00"));
    // Must exist before the Memorize command below, which opens the modal window these steps
    // answer.
    ModalForms memorize({[](FormWinType* form) {
        typeInto(form, kMTransObjName, QStringLiteral("Rent"));
        clickOn(form, kMTransObjRemind);
        FormObj* often = FormWinGetObj(form, kMTransObjFrequency);
        auto* combo = often ? qobject_cast<QComboBox*>(often->viewer()) : nullptr;
        ASSERT_NE(combo, nullptr);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand. The frequency constant doubles as the index in the list.
        combo->setCurrentIndex(kMTransFreqMonthly);
        Q_EMIT combo->activated(kMTransFreqMonthly);
        QApplication::processEvents();
        typeInto(form, kMTransObjNextDate, QStringLiteral("02/01/2027"));
        // Ticks the calendar box, which has the same id in the to-do form.
        clickOn(form, 695);
        clickOn(form, kOKButtonID);
    }});
    EXPECT_TRUE(DoMenuCommand(118, FormWinGetWindow(check->formWin()))) << "Edit > Memorize";
    (void)QTest::qWaitFor(
        [&] {
            // Keeps events moving until the form has been answered, for at most a minute. The
            // assertion below tells whether it was.
            turn();
            return memorize.done();
        },
        60000);
    turn();
    ASSERT_TRUE(memorize.done());
    failShown();
    FormWinAbort(check->formWin());
    turn();
    int16_t rent = 0;
    // Searches by the name typed into the form. The event in the calendar has a different title,
    // made from the kind and the payee.
    for (int16_t rec = 1; rec < gpMTransList()->GetElementsSize(); ++rec)
        if (const auto* m = dynamic_cast<const MTrans*>(gpMTransList()->GetElement(rec));
            m && m->name == "Rent")
            rent = rec;
    ASSERT_GT(rent, 0) << "the memorized check";
    ASSERT_TRUE(manager().getIsAlreadyIniCal(kEventMemorized, rent));

    // Lists > To Do List, New: the to-do's date, text and calendar box.
    QAction* todos = main().menuBar()->findChild<QAction*>(QStringLiteral("command307"));
    ASSERT_TRUE(todos && todos->isEnabled());
    todos->trigger();
    turn();
    EdListType* list = EdListTypeToList(kToDoListID);
    auto* todoWindow =
        centers::FindListWindow<centers::ToDoListWindowController>(TFCompanyFileDoc::currentCompanyDoc());
    ASSERT_TRUE(todoWindow);
    todoWindow->logic().handleMenuCommand(centers::ListCmd::New);
    turn();
    FormWinType* form = nullptr;
    // Goes through the windows from front to back and keeps the first form, which is the one just
    // opened.
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (FormWinType* f = FormWinFromWindow(w); f && !form)
            form = f;
    ASSERT_TRUE(form) << "New To Do";
    typeInto(form, 14302, QStringLiteral("01/10/2027"));
    typeInto(form, 14301, QStringLiteral("Call the bank"));
    clickOn(form, 695);
    clickOn(form, kOKButtonID);
    turn();
    failShown();
    int16_t call = 0;
    for (int16_t rec = 1; rec < list->GetElementsSize(); ++rec)
        if (const auto* t = dynamic_cast<const ToDo*>(list->GetElement(rec));
            t && t->toDoText == "Call the bank")
            call = rec;
    ASSERT_GT(call, 0) << "the to-do";
    ASSERT_TRUE(manager().getIsAlreadyIniCal(kEventToDo, call));

    const QString out = readBack(mainFile());
    EXPECT_TRUE(out.contains(QStringLiteral("event Check: Landlord 2027-02-01 FREQ=MONTHLY")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("task Call the bank 2027-01-10"))) << out.toStdString();

    // Kept from before the reopening, so that the comparison shows the same calendar is found
    // again and no new one was made.
    const QString calendar = manager().mainCalendarUUID();
    ASSERT_TRUE(reopenWithDesktop());
    ASSERT_NE(iCalMgr(), nullptr);
    EXPECT_EQ(manager().mainCalendarUUID(), calendar);
    EXPECT_TRUE(manager().getIsAlreadyIniCal(kEventMemorized, rent));
    EXPECT_TRUE(manager().getIsAlreadyIniCal(kEventToDo, call));
    QStringList titles;
    for (const platform::CalendarItem& i : store().items(calendar))
        titles << i.title + (i.isTask ? QStringLiteral(" task ") : QStringLiteral(" event ")) +
                      i.date.toString(Qt::ISODate);
    // Sorted, so the comparison does not depend on the order in which the store lists its items.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Call the bank task 2027-01-10", "Check: Landlord event 2027-02-01"}));
    failShown();
}
