#pragma once

// A transaction window with a bar above its form: the kind's flags segments (check-style toggles, each
// one flag of the transaction) and, for the kinds with two views on one form, a switch between them.
// The bar is a view of the buffer: it is written back after every restart and change of the buffer.

#include "centers/transwindows/TransWindowKindRules.h"
#include "centers/transwindows/ui/TransWindowController.h"

#include <functional>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QHBoxLayout;
class QToolButton;

namespace centers {

class FlagsTransWindow : public TransWindowController {
    Q_OBJECT
public:
    FlagsTransWindow(const TransKindInfo& kind, uint32_t recNum);

    // The flags bar (a non-exclusive group) and the two-way switch; none when the kind has none.
    QButtonGroup* flagsControl() const { return flags_; }
    QButtonGroup* switchControl() const { return switch_; }
    const TransFlagState& flagState() const { return flagState_; }

    // Writes the flags back into the segments.
    void updateMultiTransControl();
    // Reads every segment into its flag; the clicked one decides what follows.
    void setTransFlags(int clickedSegment);
    // Runs one of the form's object commands through the form's own procedure.
    void runObjectCommand(int16_t id);

    // The transaction history: only for a stored transaction with history links (the invoice leaves out
    // types 18 and 19); asked of a new one or a view without history, warning 214.
    bool isHistoryEnabled() const;
    void showHistory();
    QAbstractButton* historyButton() const { return history_; }

    // The kind's commands in the bar's Commands menu; none when the kind has none.
    QToolButton* commandsButton() const { return commands_; }
    // The command's action in that menu, by its object name; nullptr when none.
    QAction* commandAction(const QString& name) const;
    // Enables each command while something answers it (asked again each time the menu opens).
    void updateCommands();

    void formsWillProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id, FormWord d1,
                                 FormWord d2, FormWord d3) override;
    void formsDidProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id, FormWord d1,
                                FormWord d2, FormWord d3) override;

protected:
    TEditType* shownEdit() const;
    QHBoxLayout* bar() const { return bar_; }
    void addSwitch(const QString& first, const QString& second);
    void addHistoryButton();
    // A numbered menu command of the company run on this window.
    QAction* addMenuCommand(const char* name, const QString& title, int32_t command);
    // A command of the window itself, enabled while the condition holds.
    QAction* addWindowCommand(const char* name, const QString& title, std::function<void()> run,
                              std::function<bool()> enabled);
    bool initFormsSystem(TEditType& edit, uint32_t recNum) override;
    // After a restart (and once the form is built).
    virtual void restarted() {}
    // After the form took a field's change.
    virtual void fieldChanged(int16_t id) {}
    virtual void switchClicked(int segment) {}
    virtual void noticeArrived(FormWord number, FormWord data) {}
    // What a clicked segment asks besides its flag.
    virtual void segmentFollowUp(SegmentFollowUp followUp) {}

private:
    void buildBar();

    QHBoxLayout* bar_ = nullptr;
    QButtonGroup* flags_ = nullptr;
    QButtonGroup* switch_ = nullptr;
    QAbstractButton* history_ = nullptr;
    QToolButton* commands_ = nullptr;
    std::vector<std::pair<QAction*, std::function<bool()>>> commandConditions_;
    TransFlagState flagState_;
};

} // namespace centers
