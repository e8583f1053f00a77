#pragma once

// The accounts of the open company as scripts see them: one flat list in the chart's order, each with its
// name, number, full name, type, balance and active state.

// Registers the accounts as the company document's "accounts" for scripts.
void InstallAccountScripting();
