/*
 * Keeps two stacks of action groups and moves work between them: running a group from one stack
 * gathers whatever its actions register and pushes that as one group onto the other. The current
 * state and the grouping level decide where a registration or a name goes. The owner hears of
 * changes through changed(), which does nothing while no handler is set.
 */
#include "app/base/UndoManager.h"

#include <algorithm>
#include <utility>

void UndoManager::registerUndo(Target target, Action action) {
    if (!action)
        return;
    Entry entry{target, std::move(action)};
    if (m_state != State::Idle) {
        m_gathering.entries.push_back(std::move(entry));
        return;
    }
    m_redo.clear();
    if (m_groupingLevel > 0) {
        m_open.entries.push_back(std::move(entry));
        return;
    }
    m_undo.push_back(Group{QString(), {}});
    m_undo.back().entries.push_back(std::move(entry));
    changed();
}

void UndoManager::setActionName(const QString& name) {
    if (m_state != State::Idle)
        m_gathering.name = name;
    else if (m_groupingLevel > 0)
        m_open.name = name;
    else if (!m_undo.empty())
        m_undo.back().name = name;
    changed();
}

void UndoManager::beginUndoGrouping() {
    ++m_groupingLevel;
}

void UndoManager::endUndoGrouping() {
    // Only the outermost end closes the group: from level 2 the count drops to 1 and nothing is
    // pushed. An end without a begin leaves the count at 0.
    if (m_groupingLevel == 0 || --m_groupingLevel > 0)
        return;
    Group group = std::exchange(m_open, Group{});
    if (group.entries.empty())
        return;
    m_undo.push_back(std::move(group));
    changed();
}

QString UndoManager::undoMenuItemTitle() const {
    const QString name = undoActionName();
    return name.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + name;
}

QString UndoManager::redoMenuItemTitle() const {
    const QString name = redoActionName();
    return name.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + name;
}

void UndoManager::undo() {
    run(m_undo, m_redo, State::Undoing);
}

void UndoManager::redo() {
    run(m_redo, m_undo, State::Redoing);
}

void UndoManager::run(std::vector<Group>& from, std::vector<Group>& to, State state) {
    if (m_state != State::Idle || from.empty())
        return;
    // Taken off the stack before its actions run, since an action may change the stacks itself.
    Group group = std::move(from.back());
    from.pop_back();
    m_state = state;
    // The opposite group starts with the same name, so "Undo Move" becomes "Redo Move" unless an
    // action sets another.
    m_gathering = Group{group.name, {}};
    // A group registered as A, B runs B then A; what these register is then run for A first and B
    // second by the opposite command.
    for (auto it = group.entries.rbegin(); it != group.entries.rend(); ++it)
        it->action();
    m_state = State::Idle;
    Group gathered = std::exchange(m_gathering, Group{});
    if (!gathered.entries.empty())
        to.push_back(std::move(gathered));
    changed();
}

void UndoManager::removeAllActions() {
    m_undo.clear();
    m_redo.clear();
    m_open.entries.clear();
    m_gathering.entries.clear();
    changed();
}

void UndoManager::removeAllActionsWithTarget(Target target) {
    auto dropFrom = [target](Group& g) {
        std::erase_if(g.entries, [target](const Entry& e) { return e.target == target; });
    };
    for (auto* stack : {&m_undo, &m_redo}) {
        for (Group& g : *stack)
            dropFrom(g);
        // A group left empty would keep canUndo() or canRedo() true with nothing to run.
        std::erase_if(*stack, [](const Group& g) { return g.entries.empty(); });
    }
    dropFrom(m_open);
    dropFrom(m_gathering);
    changed();
}

void UndoManager::changed() {
    if (m_changed)
        m_changed();
}
