#pragma once

namespace centers {

// Once at start-up: Company > Transaction Center and Reminders, the reminders module and its batch
// command, the stored commands of both windows, and the window that asks which due memorized
// transactions to enter at company open.
void InstallTransCenterAndReminders();

} // namespace centers
