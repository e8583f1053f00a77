/*
 * Shows the memorized-transaction list by specializing the shared list window. The constructor
 * names the list, the class of its entries and the layout; the overrides supply a MemTxListLogic,
 * an entry source narrowed to the current user, and the columns. Cell text comes from that logic,
 * while the check mark and the bold group font are decided here. Activating a row selects it and
 * then runs the Use action, so both pass through the same logic.
 */
#include "centers/listwindows/ui/MemTxListWindow.h"

#include "centers/listwindows/ListWindowCompany.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "core/base/AppServices.h"
#include "lists/engine/EdListTypes.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

QFont rowFont(bool bold) {
    QFont f = QApplication::font();
    f.setBold(bold);
    return f;
}

} // namespace

MemTxListWindowController::MemTxListWindowController()
    : ListWindowController(kMemTransListID, objects::ProxyClass::TFMemorizedTransaction,
                           QStringLiteral("MemorizedTransactionList")) {}

std::unique_ptr<ListWindowLogic> MemTxListWindowController::makeLogic(ListWindowContext context,
                                                                      ListWindowView& view) {
    return std::make_unique<MemTxListLogic>(std::move(context), view);
}

ListWindowContext MemTxListWindowController::makeContext(ListWindowEngine* engine) {
    ListWindowContext c = ListWindowController::makeContext(engine);
    // Only the entries the current user may see; a group shows for the members it holds.
    c.entries = [all = c.entries] {
        // The base source was copied into the closure before being replaced, so this wraps it
        // instead of calling itself. It filters at each call, and an empty source gives an empty
        // list.
        std::vector<EdListItemPtr> out = all ? all() : std::vector<EdListItemPtr>();
        // Nulls go first, because the visibility test dereferences the entry.
        std::erase_if(out, [](const EdListItemPtr& e) { return !e || !MemTxVisibleToCurrentUser(*e); });
        return out;
    };
    return c;
}

std::vector<ListColumn> MemTxListWindowController::columns() const {
    std::vector<ListColumn> out;
    for (const char* id :
         {"Transaction Name", "Type", "Source Account", "Amount", "Frequency", "Auto", "Next Date"}) {
        const QString column = QString::fromLatin1(id);
        out.push_back({loc(id), column, {}, [this, column](const EdListItem& entry, int role) -> QVariant {
                           // Auto answers only the decoration role: an icon for automatic entries,
                           // otherwise nothing, so no text is drawn beside it.
                           if (column == u"Auto")
                               return role == Qt::DecorationRole && MemTxListLogic::isAutomatic(entry)
                                          ? QVariant(QIcon(QStringLiteral(":/bundle/CheckMarkCursor.png")))
                                          : QVariant();
                           if (role == Qt::FontRole)
                               return rowFont(MemTxListLogic::isGroup(entry));
                           if (role != Qt::DisplayRole)
                               return {};
                           return memTxLogic().cellText(entry, column);
                       }});
    }
    out.front().width = 170;
    return out;
}

void MemTxListWindowController::rowActivated(ObjectFilterProxy* node) {
    if (!node || !node->representedObject())
        return;
    // The action takes no entry, so the activated one must be the selection before Use runs.
    logic().setSelectedItems({node->representedObject()});
    logic().updateSelection();
    logic().performAction(ListAction::Use);
}

std::unique_ptr<StoredCommand> MemTxListWindowController::storedCommandForNorvaneToolbar() const {
    return StoredCommandForListWindow(*this);
}

} // namespace centers
