#pragma once

// The web pages online banking opens in the user's browser (the banking tutorial, an institution's site):
// all through one opener that takes http and https addresses only, so that an address from a file or a
// directory can never start a local program or open a local file.

#include <QUrl>

#include <functional>

namespace banking {

// False, and nothing opened, for anything but an http or https address with a host.
bool OpenBankingPage(const QUrl& url);
// Where the pages go: the program's browser opener by default; tests put a recorder here.
std::function<bool(const QUrl& url)>& bankingPageOpener();
// The tutorial's address: the user default "bankingTutorialURL".
QUrl BankingTutorialURL();

} // namespace banking
