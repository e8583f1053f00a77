/*
 * Runs three windows over the one names list, with the kind given at construction choosing entry
 * class, layout, columns, commands and what a double-click does. Employees and other names share
 * the sync column, the note command and card drops. The plain name list instead shows balance and
 * type, uses the activated name, and listens for list changes so that it can re-sort. That
 * observer lives from finishBuild, which needs the outline and logic in place, until the window
 * closes or is destroyed.
 */
#include "centers/listwindows/ui/NameListWindows.h"

#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "entries/ui/EmployeeDefaultsWindow.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"

#include <QIcon>
#include <QTreeView>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Names leaves the switch and takes the return at the end, which also serves a value outside the
// enumeration; layoutOf does the same.
objects::ProxyClass classOf(NameListKind kind) {
    switch (kind) {
    case NameListKind::Employees:
        return objects::ProxyClass::TFEmployee;
    case NameListKind::OtherNames:
        return objects::ProxyClass::TFPayee;
    case NameListKind::Names:
        break;
    }
    return objects::ProxyClass::TFName;
}

const char* layoutOf(NameListKind kind) {
    switch (kind) {
    case NameListKind::Employees:
        return "EmployeeList";
    case NameListKind::OtherNames:
        return "OtherNamesList";
    case NameListKind::Names:
        break;
    }
    return "NameList";
}

const QIcon& syncIcon() {
    // Loaded at the first call and then shared by the column header and the rows, so the image is
    // not read again for each cell.
    static const QIcon icon(QStringLiteral(":/bundle/syncicon.png"));
    return icon;
}

} // namespace

NameListWindowController::NameListWindowController(NameListKind kind)
    : ListWindowController(kNamesListID, classOf(kind), QString::fromLatin1(layoutOf(kind))), m_kind(kind) {}

NameListWindowController::~NameListWindowController() {
    // Token 0 means there is no observer: the kind never had one, or closing the window has
    // already removed it.
    if (m_listObserver)
        NotificationCenter::defaultCenter().removeObserver(m_listObserver);
}

std::unique_ptr<ListWindowLogic> NameListWindowController::makeLogic(ListWindowContext context,
                                                                     ListWindowView& view) {
    auto logic = std::make_unique<NameListLogic>(m_kind, std::move(context), view);
    // Only the employee list gets this callback. It captures the controller and opens the defaults
    // window over this window's widget.
    if (m_kind == NameListKind::Employees)
        logic->setOpenEmployeeDefaults([this] { entries::OpenEmployeeDefaults(widget()); });
    return logic;
}

std::vector<ListColumn> NameListWindowController::columns() const {
    // The id serves as the title to localize, the column's key and the key for the cell text. Name
    // is given a width of 170, the others 0.
    auto cell = [this](const char* id) {
        const QString column = QString::fromLatin1(id);
        return ListColumn{loc(id),
                          column,
                          {},
                          [this, column](const EdListItem& entry, int role) -> QVariant {
                              return role == Qt::DisplayRole ? QVariant(nameLogic().cellText(entry, column))
                                                             : QVariant();
                          },
                          column == u"Name" ? 170 : 0};
    };
    ListColumn sync{
        QString(), QStringLiteral("Sync"), syncIcon(), [](const EdListItem& entry, int role) -> QVariant {
            // The cast gives null for an entry that is not a Name, and its cell then stays blank.
            const auto* n = dynamic_cast<const Name*>(entry.getEdListItemPtr());
            return role == Qt::DecorationRole && n && n->shouldSync ? QVariant(syncIcon()) : QVariant();
        }};
    switch (m_kind) {
    case NameListKind::Employees:
        return {cell("Name"), cell("Initials"), sync};
    case NameListKind::OtherNames:
        return {cell("Name"), sync};
    case NameListKind::Names:
        break;
    }
    return {cell("Name"), cell("Balance"), cell("Type")};
}

std::vector<std::pair<int, QString>> NameListWindowController::ownCommands() const {
    // The plain name list adds no commands of its own. Note Pad goes to both other kinds, the time
    // and defaults commands to employees only.
    if (m_kind == NameListKind::Names)
        return {};
    std::vector<std::pair<int, QString>> out{{ListOwnCmd::NotePad, loc("Note Pad")}};
    if (m_kind == NameListKind::Employees) {
        out.push_back({ListOwnCmd::RecordTime, loc("Record Time...")});
        out.push_back({ListOwnCmd::EmployeeDefaults, loc("Employee Defaults...")});
    }
    return out;
}

void NameListWindowController::finishBuild() {
    // Employees and other names stop after the drop setup, so only the plain name list gets the
    // observer below.
    if (m_kind != NameListKind::Names) {
        // Cards come in from other programs; the rows themselves are not moved.
        outline()->setDragDropMode(QAbstractItemView::DropOnly);
        outline()->setAcceptDrops(true);
        outline()->setDefaultDropAction(Qt::CopyAction);
        return;
    }
    // A name added or changed in any list re-sorts the whole list of names.
    m_listObserver = NotificationCenter::defaultCenter().addObserver(
        NOTIFY_EDLISTCHANGED, [this](const TFNotice&) { logic().handleListResort(kNamesListID); });
    // A closed window may exist for a while before it is deleted, so the observer goes at closing.
    // The exchange leaves 0 behind, which keeps the destructor from removing the same token again.
    connect(this, &TFWindowController::windowWillClose, this, [this] {
        if (m_listObserver)
            NotificationCenter::defaultCenter().removeObserver(std::exchange(m_listObserver, 0));
    });
}

void NameListWindowController::rowActivated(ObjectFilterProxy* node) {
    // The other kinds keep the shared window's double-click; only the name list turns it into Use
    // on the activated name.
    if (m_kind != NameListKind::Names) {
        ListWindowController::rowActivated(node);
        return;
    }
    if (!node || !node->representedObject())
        return;
    logic().setSelectedItems({node->representedObject()});
    logic().updateSelection();
    logic().performAction(ListAction::Use);
}

void NameListWindowController::selectName(qint16 itemID) {
    // The lookup may be unset, and it may find nothing for the number; in both cases the current
    // selection stays as it was.
    const auto& lookup = logic().context().lookup;
    if (EdListItemPtr entry = lookup ? lookup(itemID) : nullptr) {
        logic().setSelectedItems({entry});
        logic().updateSelection();
    }
}

std::unique_ptr<StoredCommand> NameListWindowController::storedCommandForNorvaneToolbar() const {
    return StoredCommandForListWindow(*this);
}

} // namespace centers
