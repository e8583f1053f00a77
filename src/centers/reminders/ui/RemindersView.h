#pragma once

// The reminders list's outline on its own: the reminder groups of the company (group rows with their count
// and total, the rows beneath), kept current while it is registered for the object and target managers'
// notices, the reminder preferences and the day change; a double-click opens what a row stands for, or
// runs a group's command. The reminders window shows it, and so does the company snapshot's widget.

#include "centers/reminders/RemindersModule.h"
#include "core/base/NotificationBus.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class QStandardItemModel;
class QTreeView;
class QWidget;

namespace centers {

class RemindersViewController : public QObject {
    Q_OBJECT
public:
    // The outline is made as a child of the parent given; it registers for changes at once.
    explicit RemindersViewController(QWidget* parent);
    ~RemindersViewController() override;

    QTreeView* view() const { return m_outline; }
    RemindersModel& model() const { return *m_model; }
    QStandardItemModel* outlineModel() const { return m_items.get(); }

    void registerForChanges();
    // Stops observing; the outline keeps what it shows.
    void unregisterForChanges();
    bool registeredForChanges() const { return !m_observers.empty(); }
    // While registered, notices are heard only while this answers true (a closing window's list stops).
    void setHearsChanges(std::function<bool()> hears) { m_hears = std::move(hears); }

    // The group shown at the outline's top-level row.
    const ReminderGroup* groupAtRow(int row) const;
    void showAll();
    void hideAll();
    // Opens the item row's object, or runs the group's command (row -1 for a group row).
    void doubleClick(int groupRow, int itemRow);
    // Builds the groups again and shows them.
    void refresh();
    void reloadOutline();

private:
    void handleNotice(const TFNotice& notice, RemindersModel::Change change, bool targetNotice);
    void preferencesChanged(const TFNotice& notice);
    bool hears() const;

    CompanyRemindersSource m_source;
    std::unique_ptr<RemindersModel> m_model;
    std::unique_ptr<QStandardItemModel> m_items;
    QTreeView* m_outline = nullptr;
    QSet<int> m_collapsed;
    std::vector<NotificationCenter::Token> m_observers;
    QMetaObject::Connection m_days;
    std::function<bool()> m_hears;
};

} // namespace centers
