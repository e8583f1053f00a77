/*
 * Adds a bar of buttons above the form of a transaction window and keeps it in step with the
 * form's edit buffer. The constructor builds the bar with the kind's flag buttons; a two-way
 * switch, a History button and a Commands pop-up can be added later, and all of them need the bar
 * to exist. A click on a flag writes to the buffer between the will-change and did-change signals.
 * In the other direction, the form's commands pass through the delegate hooks, which reread the
 * flags from the buffer.
 */
#include "centers/transwindows/ui/TransWindowFlags.h"

#include "app/base/MenuModel.h"
#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "core/base/Messages.h"
#include "forms/FormMgr.h"
#include "transactions/actions/TransHistory.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/TransType.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace centers {

namespace {

QString flagTitle(TransFlag flag) {
    switch (flag) {
    case TransFlag::ToPrint:
        return QStringLiteral("Print Later");
    case TransFlag::ToEmail:
        return QStringLiteral("Email Later");
    case TransFlag::AddToCalendar:
        return QStringLiteral("Add to Calendar");
    case TransFlag::CustomerTaxable:
        return QStringLiteral("Taxable");
    case TransFlag::SourceActive:
        return QStringLiteral("Active");
    case TransFlag::POClosed:
        return QStringLiteral("Closed");
    }
    // A flag without a case above gets an empty title, so its button would carry no text.
    return {};
}

// Whether the company would carry the command out now, as the main menu's item of it validates (the
// window's own answer left out: it has none for these).
bool menuCommandAnswered(int32_t command) {
    PlainMenuItem item(command, QString::fromLatin1(kHandleMenuCommandAction));
    // Only the answer 1 counts as yes; any other result leaves the command disabled.
    return MoreValidateUserInterfaceItem(item) == 1;
}

} // namespace

FlagsTransWindow::FlagsTransWindow(const TransKindInfo& kind, uint32_t recNum)
    : TransWindowController(kind, recNum) {
    buildBar();
}

void FlagsTransWindow::buildBar() {
    auto* header = new QWidget(formPane());
    header->setObjectName(QStringLiteral("kindBar"));
    bar_ = new QHBoxLayout(header);
    bar_->setContentsMargins(12, 6, 12, 0);
    const std::vector<TransFlag>& segments = TransFlagSegments(kind().kind);
    if (!segments.empty()) {
        flags_ = new QButtonGroup(header);
        // The flags are independent of each other, so several can be on at once.
        flags_->setExclusive(false);
        for (size_t i = 0; i < segments.size(); ++i) {
            auto* b = new QToolButton(header);
            b->setText(flagTitle(segments[i]));
            b->setCheckable(true);
            // Without focus on click, the field being edited keeps the keyboard.
            b->setFocusPolicy(Qt::NoFocus);
            b->setObjectName(QStringLiteral("flag%1").arg(i));
            // The button's id is the flag's index in TransFlagSegments. Reading, writing and the
            // follow-up all look flags up by that index, so both must keep the same order.
            flags_->addButton(b, int(i));
            bar_->addWidget(b);
        }
        // idClicked comes from clicks and not from setChecked, so updateMultiTransControl can set
        // the buttons without writing back to the buffer.
        connect(flags_, &QButtonGroup::idClicked, this, [this](int id) { setTransFlags(id); });
    }
    // The stretch stays the last item: later buttons go in at count() - 1. With two flags the
    // count is 3, so the next button lands at index 2, right after the flags, and the stretch
    // moves to 3.
    bar_->addStretch(1);
    if (auto* layout = qobject_cast<QBoxLayout*>(formPane()->layout())) {
        // The bar takes row 0 at its own height; what was at the top moves to index 1 and gets the
        // spare height.
        layout->insertWidget(0, header, 0);
        layout->setStretch(1, 1);
    }
}

// Adds two mutually exclusive buttons with the ids 0 and 1, which switchClicked receives as the
// segment. Neither is checked here.
void FlagsTransWindow::addSwitch(const QString& first, const QString& second) {
    switch_ = new QButtonGroup(this);
    switch_->setExclusive(true);
    int id = 0;
    for (const QString& title : {first, second}) {
        auto* b = new QToolButton(bar_->parentWidget());
        b->setText(title);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setObjectName(id == 0 ? QStringLiteral("switchFirst") : QStringLiteral("switchSecond"));
        switch_->addButton(b, id++);
        bar_->insertWidget(bar_->count() - 1, b);
    }
    connect(switch_, &QButtonGroup::idClicked, this, [this](int segment) { switchClicked(segment); });
}

// Gives the buffer only when there is a form and the transaction has at least target 0 (lastTarg
// >= 0); otherwise null, which callers take as nothing to show or change.
TEditType* FlagsTransWindow::shownEdit() const {
    TEditType* edit = formWin() ? model().edit().get() : nullptr;
    return edit && edit->newT && edit->newT->lastTarg >= 0 ? edit : nullptr;
}

void FlagsTransWindow::updateMultiTransControl() {
    TEditType* edit = shownEdit();
    if (!flags_ || !edit)
        return;
    const std::vector<TransFlag>& segments = TransFlagSegments(kind().kind);
    for (size_t i = 0; i < segments.size(); ++i)
        if (QAbstractButton* b = flags_->button(int(i)))
            b->setChecked(TransFlagValue(*edit, flagState_, segments[i]));
}

// Writes the state of every flag button, not just the clicked one; Qt has already toggled that one
// when this runs. The clicked index only selects the follow-up.
void FlagsTransWindow::setTransFlags(int clickedSegment) {
    TEditType* edit = shownEdit();
    if (!flags_ || !edit)
        return;
    tEditWillChange();
    const std::vector<TransFlag>& segments = TransFlagSegments(kind().kind);
    for (size_t i = 0; i < segments.size(); ++i)
        if (QAbstractButton* b = flags_->button(int(i)))
            SetTransFlagValue(*edit, flagState_, segments[i], b->isChecked());
    // Runs before the did-change signal, so listeners see the buffer with the follow-up's changes
    // in it.
    segmentFollowUp(TransFlagFollowUp(kind().kind, clickedSegment));
    tEditDidChange();
    if (FormWinType* form = formWin())
        FormWinRefresh(form);
}

void FlagsTransWindow::runObjectCommand(int16_t id) {
    FormWinType* form = formWin();
    if (!form || !shownEdit())
        return;
    // The field or grid row being edited is taken first, as a click on the form's own button would.
    FormMgr* fm = FormWinGetMgr(form);
    // If the current object refuses to be left, the command is dropped before any change is
    // announced.
    if (fm && FormMgrGetCurObj(fm) && !FormMgrExit(fm, true))
        return;
    tEditWillChange();
    form->send(kFMObjCommand, nullptr, id, 0, 0, 0);
    tEditDidChange();
}

void FlagsTransWindow::formsWillProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id,
                                               FormWord d1, FormWord d2, FormWord d3) {
    TransWindowController::formsWillProcessCommand(form, cmd, object, id, d1, d2, d3);
    // Cleared before the form handles the restart, so the flag state of the previous transaction
    // does not carry over into the next reading of the flags.
    if (cmd == kFMRestart)
        flagState_ = TransFlagState();
}

void FlagsTransWindow::formsDidProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id,
                                              FormWord d1, FormWord d2, FormWord d3) {
    TransWindowController::formsDidProcessCommand(form, cmd, object, id, d1, d2, d3);
    if (!shownEdit())
        return;
    if (cmd == kFMRestart || cmd == kFMLoadData) {
        restarted();
    } else if (cmd == kFMObjChanged) {
        fieldChanged(id);
    } else if (cmd == kFMNotice) {
        noticeArrived(d1, d2);
    }
    // Comes after the hooks, and after every command rather than just the ones above, so the
    // buttons also show what a hook or another command changed.
    updateMultiTransControl();
}

void FlagsTransWindow::addHistoryButton() {
    auto* b = new QToolButton(bar_->parentWidget());
    b->setText(QStringLiteral("History"));
    b->setObjectName(QStringLiteral("history"));
    b->setFocusPolicy(Qt::NoFocus);
    bar_->insertWidget(bar_->count() - 1, b);
    history_ = b;
    connect(b, &QToolButton::clicked, this, [this] { showHistory(); });
    // Rechecked after each announced buffer change; the first state is set by initFormsSystem.
    connect(this, &TransWindowController::tEditChanged, this,
            [this] { history_->setEnabled(isHistoryEnabled()); });
}

// A record number of 0 means no stored transaction, hence no history. Otherwise the link types,
// repeats included, are judged together with the kind; without links the list is simply empty.
bool FlagsTransWindow::isHistoryEnabled() const {
    const TEditType* edit = shownEdit();
    const uint32_t master = edit ? FormWinGetRecNo(formWin()) : 0;
    if (!edit || master == 0 || !model().connection())
        return false;
    const std::shared_ptr<LinkList> links = GetLinksForTHist(*model().connection(), master);
    std::vector<int16_t> types;
    if (links)
        for (const std::shared_ptr<Link>& l : *links)
            if (l)
                types.push_back(l->type);
    return IsHistoryEnabled(kind().kind, types);
}

void FlagsTransWindow::showHistory() {
    TEditType* edit = shownEdit();
    // Target 1 is read below, so lastTarg must be at least 1; a transaction with target 0 alone
    // gets the warning.
    if (!edit || edit->recMode != 1 || !THistAvailable(edit->view) || !model().connection() ||
        edit->newT->lastTarg < 1) {
        TFWarnMsg(214, widget());
        return;
    }
    DoTransHistory(*model().connection(), uint32_t(edit->newT->targs[1].recNum), widget());
}

bool FlagsTransWindow::initFormsSystem(TEditType& edit, uint32_t recNum) {
    if (!TransWindowController::initFormsSystem(edit, recNum))
        return false;
    // Called here without the shownEdit check that formsDidProcessCommand makes first.
    restarted();
    updateMultiTransControl();
    if (history_)
        history_->setEnabled(isHistoryEnabled());
    return true;
}

// ---- The kind's commands -------------------------------------------------------------------------------

QAction* FlagsTransWindow::addWindowCommand(const char* name, const QString& title, std::function<void()> run,
                                            std::function<bool()> enabled) {
    // The pop-up is made with the first command, so a window without commands shows none.
    if (!commands_) {
        commands_ = new QToolButton(bar_->parentWidget());
        commands_->setText(QStringLiteral("Commands"));
        commands_->setObjectName(QStringLiteral("kindCommands"));
        commands_->setPopupMode(QToolButton::InstantPopup);
        commands_->setFocusPolicy(Qt::NoFocus);
        auto* menu = new QMenu(commands_);
        // Conditions are asked again each time the menu opens, as the answers may have changed
        // since.
        connect(menu, &QMenu::aboutToShow, this, [this] { updateCommands(); });
        commands_->setMenu(menu);
        bar_->insertWidget(bar_->count() - 1, commands_);
    }
    QAction* a = commands_->menu()->addAction(title);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, std::move(run));
    commandConditions_.emplace_back(a, std::move(enabled));
    // The condition was moved into the list, so it is called from there. It must not be empty,
    // since calling an empty std::function throws.
    a->setEnabled(commandConditions_.back().second());
    return a;
}

QAction* FlagsTransWindow::addMenuCommand(const char* name, const QString& title, int32_t command) {
    return addWindowCommand(
        name, title, [this, command] { sendCommand(command, true); },
        [command] { return menuCommandAnswered(command); });
}

// Finds the first command added under the name, so names should be unique within a window; null
// when there is none.
QAction* FlagsTransWindow::commandAction(const QString& name) const {
    for (const auto& [action, condition] : commandConditions_)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void FlagsTransWindow::updateCommands() {
    for (const auto& [action, condition] : commandConditions_)
        action->setEnabled(condition());
}

} // namespace centers
