#pragma once

// The company document's named actions: menu items and toolbar buttons of the newer windows send them to
// the document. Most open a window of another area, through a handler registered under the action's
// name; an action whose handler is not registered is disabled. A few are built here: the desktop-saving
// choices, search, the home page and snapshot, the payroll and card-processing pages (https addresses
// from settings only), the bank-statement import under its feature lock and the report submenus.

#include "app/document/AppObject.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

class TFMenuItem;

// Whether the document has the action (while a company is open).
bool DocumentRespondsToAction(const QString& action);
// Whether the action can do its work now: built here, or its handler registered.
bool DocumentActionIsAvailable(const QString& action);
// Runs the action; false when the document has no such action or it could not run.
bool PerformDocumentAction(const QString& action, TFMenuItem* sender);
// The sender of the document action running now (a handler asks it where it was launched from, see
// IsHomePageSender); nullptr outside one.
TFMenuItem* DocumentActionSender();
// The document as the router's target; nullptr while no company is open.
ActionTarget* DocumentActionTarget();

// Saves the desktop now; says why when it could not be saved. True when saved.
bool SaveCurrentDesktop();
// The payroll service's page for a home-page tag (555666, 333444, 111222); invalid for other tags or
// without an https service address.
QUrl PayrollPageURL(int32_t tag);
// The card-processing page for the company's merchant state; invalid without an https address.
QUrl ProcessCreditCardsURL();

// What the bank-statement import asks of the interface: the file chosen in an open panel of "TFO"
// files, empty when cancelled.
std::function<QString()>& webConnectFileChooser();
// What the handlers "webWindow" and "openWebConnectFile" are asked to open.
QUrl& WebWindowRequest();
QString& WebConnectFileRequest();

// Properties of the open company.
// The company file's size in bytes, 0 when it cannot be read; sizes from 4 GiB answer UINT32_MAX.
uint32_t GetDiskSize();
bool GetSalesTaxIsCharged();
void SetSalesTaxIsCharged(bool on);
