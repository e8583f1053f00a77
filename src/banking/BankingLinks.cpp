/*
 * Screens a web address and hands it to a replaceable function that by default forwards to the
 * menu commands' openURL service, and reads the tutorial's address from the user defaults.
 */
#include "banking/BankingLinks.h"

#include "app/document/MenuCommands.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"

namespace banking {

bool OpenBankingPage(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        DebugPrint(QStringLiteral("Online banking: the address %1 is not a web page and was not opened.\n")
                       .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
        return false;
    }
    // The opener is fetched again on each call, so a replacement takes effect at once; an empty
    // one gives false.
    const auto& opener = bankingPageOpener();
    return opener && opener(url);
}

std::function<bool(const QUrl&)>& bankingPageOpener() {
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
        const auto& open = menuCommandServices().openURL;
        return open && open(url);
    };
    return opener;
}

QUrl BankingTutorialURL() {
    return QUrl(
        UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("bankingTutorialURL")).trimmed(),
        QUrl::StrictMode);
}

} // namespace banking
