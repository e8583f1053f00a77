#pragma once

// The requests of the developer interface over the open company: accounts and customers added (with
// their opening balances), changed and queried, and invoices added through the invoice form's own logic.
// Every request asks the current user's rights first; a failed request stores nothing.

#include "sdk/TFXMLRequestProcessor.h"

#include "core/base/DateType.h"
#include "core/values/BalType.h"

#include <QString>

namespace store {
class Object;
class TFCoreDataAccess;
} // namespace store

namespace tfxml {

// The handlers by request name.
const TFXMLRequestProcessor::HandlerTable& companyHandlers();

// Runs a request set from another program against the open company and answers the scripting command's
// text. While it runs no dialog is shown (each answers as cancelled) and no closing-date password is asked.
QString executeCompanyRequestSet(const QString& requestText);

// The opening-balance transaction of a new account, inside the connection's open store transaction; false
// when nothing was recorded.
bool createAccountOpenBalance(store::TFCoreDataAccess& connection, const store::Object& account,
                              BalType amount, DateType date);
// The opening-balance invoice of a new customer, likewise.
bool createCustomerOpenBalance(store::TFCoreDataAccess& connection, const store::Object& customer,
                               BalType amount, DateType date);
// Brings the lines and parts of both address blocks of a name into line.
void updateAddressProperties(store::Object& name);

// The invoice handlers (TFXMLInvoiceAdd.cpp).
std::optional<TFXMLError> invoiceAddRequest(TFXMLRequestProcessor& processor, xmlNode* request, xmlDoc*);
void invoiceAddResponse(TFXMLRequestProcessor& processor, xmlNode* request, xmlNode* response);

// Shared by the handlers.
TFXMLError accessError();
// The text of the last alert that a request's run answered as cancelled, cleared as it is taken.
QString takeSuppressedAlertText();
// A decimal text of the request as an amount of the kind; none when it is no number.
std::optional<BalType> requestAmount(const QString& text, BalKind kind);
// A request date ("2011-01-31"); none when it is no date or outside the dates the books hold.
std::optional<DateType> requestDate(const QString& text);
// The first child element of that name, or null.
xmlNode* firstChild(const xmlNode* node, const char* name);

} // namespace tfxml
