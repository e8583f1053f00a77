#pragma once

// Opening the item, name, employee, other-names, to-do and memorized-transaction list windows: at most
// one of each per open company, brought forward when open; each remembered by the saved desktop and the
// company toolbar through a stored command that names the window's class.

#include "app/document/TFCompanyFileDoc.h"
#include "app/document/ToolbarActions.h"
#include "centers/listwindows/ui/ListWindowController.h"
#include "dict/BatchCommand.h"

#include <functional>

namespace centers {

// The open window of the company that passes the test; none when there is none.
template <class W>
W* FindListWindow(TFCompanyFileDoc* doc, const std::function<bool(const W&)>& test = {}) {
    if (!doc)
        return nullptr;
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* w = dynamic_cast<W*>(c); w && !w->isClosed() && (!test || test(*w)))
            return w;
    return nullptr;
}

// Brings the window forward, or makes, builds and shows a new one; none when no company is open or the
// user may not open the list (the alert shows).
ListWindowController* ShowListWindow(int16_t listId, ListWindowController* open,
                                     const std::function<ListWindowController*()>& make);

// What the saved desktop and the toolbar keep: the window's class name; execute shows the window.
class ListDisplayWindowStoredCommand : public StoredCommand {
public:
    using Show = ListWindowController* (*)();
    ListDisplayWindowStoredCommand(QString className, Show show)
        : m_className(std::move(className)), m_show(show) {}
    void execute() override { m_window = m_show ? m_show() : nullptr; }
    QByteArray encodeWithCoder() const override;
    const QString& className() const { return m_className; }
    ListWindowController* window() const { return m_window; }

private:
    QString m_className;
    Show m_show;
    ListWindowController* m_window = nullptr;
};

// The stored command of an open list window of these kinds; none for another window.
std::unique_ptr<ListDisplayWindowStoredCommand>
StoredCommandForListWindow(const ListWindowController& window);

ListWindowController* ShowItemList();
ListWindowController* ShowItemsListWithSelection(qint16 itemID);
ListWindowController* ShowNameList();
ListWindowController* ShowEmployeeList();
ListWindowController* ShowEmployeeListWithSelection(qint16 itemID);
ListWindowController* ShowOtherNamesList();
ListWindowController* ShowOtherNamesListWithSelection(qint16 itemID);
ListWindowController* ShowToDoList();
ListWindowController* ShowMemorizedTransactionList();

// Makes these windows the openers of their lists (the Lists menu, a list field's Show List) and the
// purchase-order list the answer of Vendors > Open Purchase Orders, registers their stored commands and
// records every open one when the desktop is saved. Once.
void RegisterMoreListWindows();

} // namespace centers
