/*
 * Shows the company's to-dos in a three-column list and rebuilds it whole from the store whenever
 * the rows may have changed. A filter choice, a save that touches a to-do and the building of the
 * front all lead to refetch, which fills m_rows and then the tree in the same order. That shared
 * order lets a double click turn an item's position back into a record number for the editor. The
 * save hub is connected in the constructor, before the list exists, so refetch has to cope with a
 * front that is not built yet.
 */
#include "home/ui/ToDoWidget.h"

#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/values/DateText.h"
#include "entries/EdListEditForm.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/SnapshotWidgetFactory.h"
#include "lists/kinds/EdListToDo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace home::ui {

CSToDoWidget::CSToDoWidget(QVariantMap* info)
    : CSWidget(kToDoWidget, info, AppServices::localizedString(QStringLiteral("To Do"))) {
    m_saves = connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this,
                      [this](const store::SaveNotice& notice) { handleUpdate(notice); });
}

CSToDoWidget::~CSToDoWidget() {
    // A connection that removeObservers has already dropped may be disconnected again; Qt then
    // just returns false.
    disconnect(m_saves);
}

void CSToDoWidget::removeObservers() {
    disconnect(m_saves);
    CSWidget::removeObservers();
}

void CSToDoWidget::buildHeaderControls(QWidget* header) {
    m_filter = new QComboBox(header);
    m_filter->setObjectName(QStringLiteral("toDoFilterMenu"));
    m_filter->addItems(ToDoFilterNames());
    // Connected after the names are added: the first item put into an empty combo box makes it
    // current and emits currentIndexChanged, which would start a needless fetch.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { refetch(); });
    header->layout()->addWidget(m_filter);
}

void CSToDoWidget::buildFront(QWidget* content) {
    infoButton()->hideSelf();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 4);
    m_list = new QTreeWidget(content);
    m_list->setObjectName(QStringLiteral("rowsList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QString::fromUtf8("\u2713"),
                             AppServices::localizedString(QStringLiteral("Date")),
                             AppServices::localizedString(QStringLiteral("To Do"))});
    m_list->header()->setStretchLastSection(true);
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { doubleClickToDo(m_list->indexOfTopLevelItem(item)); });
    layout->addWidget(m_list, 1);
    m_new = new QPushButton(AppServices::localizedString(QStringLiteral("New To Do")), content);
    m_new->setObjectName(QStringLiteral("newToDoButton"));
    connect(m_new, &QPushButton::clicked, this, [this] { showToDos(); });
    layout->addWidget(m_new, 0, Qt::AlignLeft);
    refetch();
}

void CSToDoWidget::handleUpdate(const store::SaveNotice& notice) {
    store::Context* context = managedObjectContext();
    if (context && SaveTouchesEntity(notice, context->model(), QStringLiteral("toDos")))
        refetch();
}

void CSToDoWidget::refetch() {
    store::Context* context = managedObjectContext();
    // Without a context or a list the old rows stay and the fetch is not counted.
    if (!context || !m_list)
        return;
    ++m_fetches;
    // The clamp keeps the cast within the values 0 to 2: a menu with nothing chosen reports -1 and
    // reads as 0. The filter is also 0 while there is no menu.
    m_rows = ToDoRows(*context, ToDoFilter(std::clamp(m_filter ? m_filter->currentIndex() : 0, 0, 2)));
    m_list->clear();
    for (const ToDoRow& row : m_rows) {
        auto* item = new QTreeWidgetItem(
            {row.done ? QString::fromUtf8("\u2713") : QString(), DateToNSString(row.remindDate), row.text});
        // Done to-dos read in gray.
        const QColor colour = row.done ? QColor(Qt::gray) : QColor(Qt::black);
        for (int c = 0; c < 3; ++c)
            item->setForeground(c, colour);
        m_list->addTopLevelItem(item);
    }
}

// Passes 0 in the place where doubleClickToDo passes the record number of an existing to-do.
void CSToDoWidget::showToDos() {
    EdListDoEdit(gpToDoList(), 0, 0, 0, nullptr, TFAlertPresenter().mainWindow(), false, 0);
}

void CSToDoWidget::doubleClickToDo(int row) {
    // indexOfTopLevelItem gives -1 for an item that is not at the top level, so negative rows are
    // refused before the unsigned comparison.
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    EdListDoEdit(gpToDoList(), 0, int16_t(m_rows[size_t(row)].recNum), 0, nullptr,
                 TFAlertPresenter().mainWindow(), false, 0);
}

void RegisterToDoWidget() {
    RegisterSnapshotWidgetKind(kToDoWidget,
                               [](QVariantMap* info) { return std::make_unique<CSToDoWidget>(info); });
}

} // namespace home::ui
