#pragma once

// What a memorized toolbar button runs: the action it names, with the data it keeps, looked up in a table
// of named actions. A name the table lacks, or a button without its data, runs nothing: the names come
// from a record stored in the company file.

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class StoredCommand;

using ToolbarNamedAction = std::function<void(const QVariant& data)>;

// An empty action removes the name.
void RegisterToolbarAction(const QString& name, ToolbarNamedAction action);
// False when the name is unknown or the data is missing.
bool RunToolbarAction(const QString& name, const QVariant& data);

// The company document's two: "runBatchCommand:" reopens a form window from its reopen dictionary, and
// "executeStoredCommand:" runs a stored command from its archive.
inline const QString kRunBatchCommandAction = QStringLiteral("runBatchCommand:");
inline const QString kExecuteStoredCommandAction = QStringLiteral("executeStoredCommand:");
void RegisterDocumentToolbarActions();

// A window controller whose window a toolbar button reopens through a stored command (the centres and
// lists); the command must archive itself.
class ToolbarStoredCommandSource {
public:
    virtual ~ToolbarStoredCommandSource() = default;
    virtual std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const = 0;
};
