#pragma once

// An undo manager that a window owns: named groups of actions, each action tied to a target so that one
// target's actions can be dropped alone (a list window drops its move actions once the recorded positions
// may no longer hold, and keeps its delete actions).
//
// An action registered while undoing goes to the redo stack, one registered while redoing goes to the
// undo stack, and one registered otherwise goes to the undo stack and clears the redo stack. Outside an
// explicit group each registration is a group of its own. Main thread only.

#include <QString>

#include <functional>
#include <vector>

class UndoManager {
public:
    using Target = const void*;
    using Action = std::function<void()>;

    UndoManager() = default;
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    void registerUndo(Target target, Action action);
    // Names the group that registrations go to now: the one being gathered while undoing or redoing or
    // inside an explicit group, else the latest undo group.
    void setActionName(const QString& name);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_groupingLevel; }

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    QString undoActionName() const { return m_undo.empty() ? QString() : m_undo.back().name; }
    QString redoActionName() const { return m_redo.empty() ? QString() : m_redo.back().name; }
    // "Undo " or "Redo " followed by the action name; the bare word when the action has no name.
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    // Runs the latest group's actions, latest first; does nothing when there is none or while undoing or
    // redoing already.
    void undo();
    void redo();
    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }

    void removeAllActions();
    void removeAllActionsWithTarget(Target target);

    // Told after every change of the stacks (to revalidate menu items).
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    struct Entry {
        Target target;
        Action action;
    };
    struct Group {
        QString name;
        std::vector<Entry> entries;
    };
    enum class State { Idle, Undoing, Redoing };

    void run(std::vector<Group>& from, std::vector<Group>& to, State state);
    void changed();

    std::vector<Group> m_undo, m_redo;
    Group m_open;      // the explicit group being gathered
    Group m_gathering; // what undo or redo registers
    int m_groupingLevel = 0;
    State m_state = State::Idle;
    std::function<void()> m_changed;
};
