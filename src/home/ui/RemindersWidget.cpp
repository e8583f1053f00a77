/*
 * Fills a snapshot widget's front with the view of a reminders controller, which it creates in
 * buildFront and later unhooks in removeObservers. RegisterRemindersWidget supplies the factory
 * lambda through which the widget is built.
 */
#include "home/ui/RemindersWidget.h"

#include "centers/reminders/ui/RemindersView.h"
#include "core/base/AppServices.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/SnapshotWidgetFactory.h"

#include <QTreeView>
#include <QVBoxLayout>

namespace home::ui {

CSRemindersWidget::CSRemindersWidget(QVariantMap* info)
    : CSWidget(kRemindersWidget, info, AppServices::localizedString(QStringLiteral("Reminders"))) {}

void CSRemindersWidget::buildFront(QWidget* content) {
    infoButton()->hideSelf();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new centers::RemindersViewController(content);
    layout->addWidget(m_view->view());
}

void CSRemindersWidget::removeObservers() {
    // The controller is null until buildFront has run, so removal may also come earlier.
    if (m_view)
        m_view->unregisterForChanges();
    CSWidget::removeObservers();
}

void RegisterRemindersWidget() {
    RegisterSnapshotWidgetKind(kRemindersWidget,
                               [](QVariantMap* info) { return std::make_unique<CSRemindersWidget>(info); });
}

} // namespace home::ui
