#pragma once

// The windows of the eight short lists (classes, customer, vendor and job types, terms, customer
// messages, payment methods, ship methods): at most one of each per open company, opened by the list's
// message 64 (so by the Lists menu's commands) and reopened from the saved desktop by a stored command
// that names the window's class.

#include "app/document/ToolbarActions.h"
#include "centers/listwindows/SimpleLists.h"
#include "centers/listwindows/ui/ListWindowController.h"
#include "dict/BatchCommand.h"

class TFCompanyFileDoc;

namespace centers {

class SimpleListWindowController : public ListWindowController, public ToolbarStoredCommandSource {
public:
    explicit SimpleListWindowController(const SimpleListKind& kind,
                                        std::unique_ptr<ListWindowEngine> engine = nullptr);

    const SimpleListKind& kind() const { return m_kind; }
    // The company toolbar memorises the window by the stored command of its list.
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

protected:
    std::unique_ptr<ListWindowLogic> makeLogic(ListWindowContext context, ListWindowView& view) override;
    std::vector<ListColumn> columns() const override;

private:
    const SimpleListKind& m_kind;
};

// The document's window of the list brought forward, or a new one, shown; none when no company is open,
// the list is no short list or is not loaded, or the user may not open it (the alert shows).
SimpleListWindowController* ShowSimpleList(TFCompanyFileDoc* doc, int16_t listId);
SimpleListWindowController* ShowSimpleList(int16_t listId);

// What the saved desktop and the company toolbar keep to reopen a short list's window.
class SimpleListDisplayWindowStoredCommand : public StoredCommand {
public:
    explicit SimpleListDisplayWindowStoredCommand(const SimpleListKind& kind) : m_kind(kind) {}
    void execute() override;
    QByteArray encodeWithCoder() const override;
    // None when the archive is not one of these.
    static std::unique_ptr<SimpleListDisplayWindowStoredCommand> initWithCoder(const QByteArray& archive);
    // The window execute showed last (none when nothing opened).
    SimpleListWindowController* window() const { return m_window; }

private:
    const SimpleListKind& m_kind;
    SimpleListWindowController* m_window = nullptr;
};

// Makes the windows the lists' openers (list message 64), registers their stored commands with the saved
// desktop and has every open window recorded when the desktop is saved. Once.
void RegisterSimpleListWindows();

} // namespace centers
