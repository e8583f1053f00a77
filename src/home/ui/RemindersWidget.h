#pragma once

// The snapshot's reminders widget: the reminders list's own view inside a widget frame. The list observes
// the company while the widget is on the canvas and stops before the widget goes away.

#include "home/ui/SnapshotWidget.h"

namespace centers {
class RemindersViewController;
}

namespace home::ui {

class CSRemindersWidget : public CSWidget {
    Q_OBJECT
public:
    explicit CSRemindersWidget(QVariantMap* info);
    void removeObservers() override;
    centers::RemindersViewController* remindersViewController() const { return m_view; }

protected:
    QSize layoutSize() const override { return QSize(280, 220); }
    void buildFront(QWidget* content) override;
    void buildBack(QWidget*) override {}

private:
    centers::RemindersViewController* m_view = nullptr;
};

void RegisterRemindersWidget();

} // namespace home::ui
