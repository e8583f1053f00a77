#pragma once

// The reminders module: showing the reminders list from the menu, at company open (when the preference
// asks) and from the saved desktop; holding it back while the new-company interview runs, a showing asked
// for meanwhile coming when the last hold goes; rebuilding an open list when the reminder preferences
// change. The window itself is the interface's: it installs the host.
// Also the company's version of the groups' source: the open document's lines, to-dos, items and
// memorized transactions, the current user's rights and the reminder preferences.

#include "centers/reminders/ReminderGroups.h"

#include <functional>

class Prefs;

namespace centers {

struct RemindersWindowHost {
    // Shows (or brings forward) the reminders list of the current company.
    std::function<void()> show;
    // Rebuilds the open reminders list's groups; nothing when none is open.
    std::function<void()> refresh;
};
void SetRemindersWindowHost(RemindersWindowHost host);

// The company document's menu command.
void Reminders();
// A company has finished opening.
void RemindNotifyProc();
void DisableReminders();
void EnableReminders(bool show);
void RemindersRefresh();
bool RemindersHeld();
// Once at start-up: the batch handler the saved desktop replays, and the company-open hook.
void RemindInitMod();

// A reminder preference of the preference object by name; 0 for an unknown name.
int ReminderPreference(const Prefs& prefs, const QString& key);

class CompanyRemindersSource : public RemindersSource {
public:
    std::vector<ReminderSubject> subjects(ReminderSubjectKind kind) const override;
    bool holdsOneOf(const QStringList& roles) const override;
    QSet<int> allowedViews() const override;
    bool isAdmin() const override;
    bool ownedByCurrentUser(const ReminderSubject& memTx) const override;
    int preference(const QString& key) const override;
    QDateTime currentTime() const override;
};

} // namespace centers
