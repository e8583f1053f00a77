/*
 * Keeps a small header, the entry's date and number, in step with the edit buffer behind the
 * journal form. Typing in the header writes to the buffer's transaction between tEditWillChange
 * and tEditDidChange. Loads, restarts, undone changes and buffer changes go the other way, through
 * updateGenJrlDateField, with observingDate_ lowered so that a refresh is not taken for typing.
 * These paths go through shownTrans and do nothing while there is no form or no entry line. Before
 * a save or restart reaches the base class, whatever is still being typed is committed.
 */
#include "centers/transwindows/ui/TransWindowGenJrl.h"

#include "centers/transwindows/TransWindowKindRules.h"
#include "centers/transwindows/TransWindowPanes.h"
#include "core/base/NotifyNames.h"
#include "forms/FormMgr.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace centers {

namespace {
constexpr int16_t kCmdDuplicate = 1170;
} // namespace

GenJrlWindowController::GenJrlWindowController(const TransKindInfo& kind, uint32_t recNum)
    : TransWindowController(kind, recNum) {
    widget()->setMinimumHeight(kGenJrlMinHeight);
    widget()->installEventFilter(this);
    // The header must exist before the observers and the connection below, since their handlers
    // end up writing dateField_ and entryNo_.
    buildHeader();
    mergeObserver_ = NotificationCenter::defaultCenter().addObserver(
        NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE, [this](const TFNotice&) { renumberAfterMerge(); });
    // The account sort's labels hold the numbers only while account numbers are on.
    prefsObserver_ =
        NotificationCenter::defaultCenter().addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice&) {
            if (model().sortOrder() == kSortByName)
                model().refetch();
        });
    connect(this, &TransWindowController::tEditChanged, this, [this] { updateGenJrlDateField(); });
}

GenJrlWindowController::~GenJrlWindowController() {
    // Both handlers capture this, so they must be gone before the window is.
    NotificationCenter::defaultCenter().removeObserver(mergeObserver_);
    NotificationCenter::defaultCenter().removeObserver(prefsObserver_);
}

bool GenJrlWindowController::eventFilter(QObject* watched, QEvent* event) {
    // The window's limits are set again from the form when it shows: the journal keeps its height.
    if (watched == widget() && event->type() == QEvent::Show)
        QTimer::singleShot(0, this, [this] {
            // The zero timer puts this check after the show event has been dealt with, so a limit
            // set during showing cannot overwrite it. It only raises the height: a form with a
            // larger minimum keeps its own.
            if (widget()->minimumHeight() < kGenJrlMinHeight)
                widget()->setMinimumHeight(kGenJrlMinHeight);
        });
    return TransWindowController::eventFilter(watched, event);
}

void GenJrlWindowController::buildHeader() {
    auto* header = new QWidget(formPane());
    header->setObjectName(QStringLiteral("journalHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 0);
    auto* dateLabel = new QLabel(QStringLiteral("Date"), header);
    dateField_ = new TFDateField(header);
    dateField_->setObjectName(QStringLiteral("dateField"));
    dateField_->setFixedWidth(120);
    dateLabel->setBuddy(dateField_);
    auto* numberLabel = new QLabel(QStringLiteral("Entry No."), header);
    entryNo_ = new QLineEdit(header);
    entryNo_->setObjectName(QStringLiteral("entryNumber"));
    entryNo_->setMaxLength(11);
    entryNo_->setFixedWidth(120);
    numberLabel->setBuddy(entryNo_);
    row->addWidget(dateLabel);
    row->addWidget(dateField_);
    row->addSpacing(24);
    row->addWidget(numberLabel);
    row->addWidget(entryNo_);
    row->addStretch(1);
    // The header goes in at index 0 without stretch, which moves the former first item to index 1;
    // that one gets the spare height.
    if (auto* layout = qobject_cast<QBoxLayout*>(formPane()->layout())) {
        layout->insertWidget(0, header, 0);
        layout->setStretch(1, 1);
    }
    connect(dateField_, &TFDateField::dateChanged, this, [this] { dateEdited(); });
    connect(entryNo_, &QLineEdit::editingFinished, this, [this] {
        // The signal can also come when the focus merely leaves the field, so an unchanged number
        // is not written and announces no buffer change.
        if (entryNo_->text() != selectedObjectEntryNo())
            setSelectedObjectEntryNo(entryNo_->text());
    });
    // Raised last: until here dateEdited ignores whatever the setup does to the date field.
    observingDate_ = true;
}

bool GenJrlWindowController::initFormsSystem(TEditType& edit, uint32_t recNum) {
    if (!EditGenJrnl(edit, recNum, this))
        return false;
    updateGenJrlDateField();
    return true;
}

// A result other than null has at least one line (lastTarg is 0 for a single line, negative for
// none), so callers may use targs[0] without a test of their own.
TransType* GenJrlWindowController::shownTrans() const {
    if (!formWin())
        return nullptr;
    TEditType* edit = model().edit().get();
    return edit && edit->newT && edit->newT->lastTarg >= 0 ? edit->newT.get() : nullptr;
}

QString GenJrlWindowController::selectedObjectEntryNo() const {
    const TransType* t = shownTrans();
    return t ? t->targs[0].document : QString();
}

void GenJrlWindowController::setSelectedObjectEntryNo(const QString& number) {
    TransType* t = shownTrans();
    if (!t)
        return;
    tEditWillChange();
    t->targs[0].document = number;
    tEditDidChange();
}

void GenJrlWindowController::updateGenJrlDateField() {
    const TransType* t = shownTrans();
    if (!t)
        return;
    // The field shows the entry's date; that is no edit of the entry.
    const bool was = observingDate_;
    // Setting the date can emit dateChanged, which leads to dateEdited; the lowered flag makes
    // that return at once.
    observingDate_ = false;
    dateField_->setDateType(t->date);
    // Puts back the former value rather than true, so a refresh inside another one does not turn
    // writing on too early.
    observingDate_ = was;
    // While the field has the focus its text stays, so a refresh does not wipe a half-typed
    // number.
    if (!entryNo_->hasFocus())
        entryNo_->setText(t->targs[0].document);
}

void GenJrlWindowController::dateEdited() {
    TransType* t = shownTrans();
    if (!observingDate_ || !t)
        return;
    const QDateTime date = dateField_->date();
    if (!date.isValid())
        return;
    const DateType typed(date);
    // Compared in the entry's own date type, so picking the date it already has leaves the entry
    // unchanged.
    if (typed == t->date)
        return;
    tEditWillChange();
    t->date = typed;
    tEditDidChange();
}

void GenJrlWindowController::commitDateField() {
    if (dateField_->hasFocus())
        dateField_->endEditing();
    // A command can arrive while the field still has the focus and editingFinished has not come.
    // When the signal follows later, its comparison finds the same number and writes nothing.
    if (entryNo_->hasFocus() && entryNo_->text() != selectedObjectEntryNo())
        setSelectedObjectEntryNo(entryNo_->text());
}

void GenJrlWindowController::renumberAfterMerge() {
    TEditType* edit = model().edit().get();
    TransType* t = shownTrans();
    if (!t || !edit || !edit->connection)
        return;
    if (!GenJrlRenumbersAfterMerge(TransServices().isMultiUser(), edit->recMode, t->targs[0].document,
                                   t->sourceDoc))
        return;
    // MaybeGetNextDoc may change the number in the buffer, so it is bracketed like an edit made in
    // the header.
    tEditWillChange();
    MaybeGetNextDoc(*edit->connection, *edit);
    tEditDidChange();
    updateGenJrlDateField();
}

void GenJrlWindowController::formsWillProcessCommand(FormWinType* form, int16_t cmd, FormObj* object,
                                                     int16_t id, FormWord d1, FormWord d2, FormWord d3) {
    // A date or number being typed belongs to the entry it was typed on.
    if (cmd == kFMSave || cmd == kFMRestart)
        commitDateField();
    // The duplicating flag goes up after the base class's turn here and comes down after its turn
    // in formsDidProcessCommand, so isDuplicatingEntry answers true while the form carries out the
    // command in between.
    TransWindowController::formsWillProcessCommand(form, cmd, object, id, d1, d2, d3);
    if (cmd == kFMMenuCommand && d1 == kCmdDuplicate)
        setIsDuplicatingEntry(true);
}

void GenJrlWindowController::formsDidProcessCommand(FormWinType* form, int16_t cmd, FormObj* object,
                                                    int16_t id, FormWord d1, FormWord d2, FormWord d3) {
    TransWindowController::formsDidProcessCommand(form, cmd, object, id, d1, d2, d3);
    if (cmd == kFMMenuCommand && d1 == kCmdDuplicate)
        setIsDuplicatingEntry(false);
    // After these commands the buffer can hold another entry or earlier values without the header
    // having been touched.
    if (cmd == kFMLoadData || cmd == kFMRestart || cmd == kFMUndoneChanges)
        updateGenJrlDateField();
}

} // namespace centers
