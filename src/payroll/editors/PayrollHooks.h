#pragma once

// Payroll's answers to the areas below it, connected at the program's start-up: the names list's vendor
// rules, time entry's default wage item and payroll record, the check form's paycheck summary and the
// transaction engine's year-to-date figures of paycheck lines.

void InstallPayItemHooks();

// The payroll module's start: the payroll items list, the names, classes and time data's questions about
// employees' payroll records, and the payroll answers of the transaction and purchase forms.
void TFPInitModule();

struct TFNotice;
// The payroll notices: merged accounts, paychecks added and deleted, a company set up; without a notice
// it does nothing.
void TFPayNotifyProc(const TFNotice* notice, void* context);
