/*
 * Keeps one process-wide table from action names to callables and runs the one a name finds.
 * RegisterDocumentToolbarActions has to run before the document's two names are known to
 * RunToolbarAction.
 */
#include "app/document/ToolbarActions.h"

#include "app/document/SavedDesktop.h"
#include "dict/BatchCommand.h"

#include <QHash>

namespace {

QHash<QString, ToolbarNamedAction>& table() {
    static QHash<QString, ToolbarNamedAction> actions;
    return actions;
}

} // namespace

void RegisterToolbarAction(const QString& name, ToolbarNamedAction action) {
    if (action)
        table().insert(name, std::move(action));
    else
        table().remove(name);
}

// True means that an action was found and called, not that it did anything: the batch action given
// a byte array does nothing, and the result is still true.
bool RunToolbarAction(const QString& name, const QVariant& data) {
    const auto found = table().constFind(name);
    if (found == table().constEnd() || !data.isValid() || data.isNull())
        return false;
    // A copy: the action may replace the table's entries.
    const ToolbarNamedAction action = found.value();
    action(data);
    return true;
}

void RegisterDocumentToolbarActions() {
    RegisterToolbarAction(kRunBatchCommandAction, [](const QVariant& data) {
        if (data.typeId() == QMetaType::QVariantMap)
            DecodeAndRunBatchCommand(data.toMap());
    });
    RegisterToolbarAction(kExecuteStoredCommandAction, [](const QVariant& data) {
        // Data that decodes to no command ends here quietly.
        if (std::unique_ptr<StoredCommand> command = DecodeStoredCommand(data.toByteArray());
            command && command->canExecute())
            command->execute();
    });
}
