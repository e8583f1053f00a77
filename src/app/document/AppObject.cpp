/*
 * Picks a receiver for each named menu action, decides whether items are enabled, and opens the
 * help book. Running a command and enabling its item both choose the receiver through
 * targetForAction, so the receiver that judges an item is the one that would run it while the key
 * window and document stay the same. The application's own receiver turns a menu item into a
 * HelpSender, whose anchor becomes the fragment of the help address. The router, the clipboard
 * kind and that receiver are single objects made on first use.
 */
#include "app/document/AppObject.h"

#include "app/base/MenuModel.h"
#include "app/document/AppDelegate.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "core/base/UserDefaults.h"
#include "prefs/Prefs.h"
#include "users/UsersMgr.h"

CommandRouter& CommandRouter::shared() {
    static CommandRouter router;
    return router;
}

ActionTarget* CommandRouter::targetForAction(const QString& action) const {
    if (action.isEmpty())
        return nullptr;
    // Both functions are asked on every call, so the choice follows whichever window is key now.
    // An unset function or a null target is skipped.
    ActionTarget* candidates[] = {keyWindowTarget ? keyWindowTarget() : nullptr,
                                  documentTarget ? documentTarget() : nullptr, delegateTarget};
    for (ActionTarget* target : candidates)
        if (target && target->respondsToAction(action))
            return target;
    return nullptr;
}

bool CommandRouter::sendAction(const QString& action, TFMenuItem* sender) {
    // Reset before the copy runs, so that a refused copy also leaves the system clipboard in charge.
    if (action == QLatin1String("copy:"))
        ihaScrapKind() = 0;
    // Only the first receiver that responds is tried: when it refuses, the answer is false and no
    // later one gets the action.
    ActionTarget* target = targetForAction(action);
    return target && target->performAction(action, sender);
}

bool CommandRouter::validate(TFMenuItem& item) const {
    ActionTarget* target = targetForAction(item.action());
    if (!target)
        return false;
    // Exactly 1 passes; any other value, even a non-zero one such as 2, disables the item. The
    // roles come last and can only take away, never enable what the target disabled.
    if (target->validateItem(item) != 1)
        return false;
    return UsersMgr::sharedInstance().userValidationForItem(item);
}

int16_t& ihaScrapKind() {
    static int16_t kind = 0;
    return kind;
}

QString HelpAnchorForSender(const HelpSender& sender) {
    if (sender.string)
        return *sender.string;
    // The first field that is set wins. Tag 120 with title "Reports" gives "120"; tag 0 with that
    // title gives "Reports". The Help command's own tag gives an empty anchor, so its title is not
    // used as one.
    if (sender.tag != 0)
        return sender.tag == MenuCmd::Help ? QString() : QString::number(sender.tag);
    if (sender.title)
        return *sender.title;
    if (sender.intValue != 0)
        return QString::number(sender.intValue);
    return QString();
}

QUrl HelpBookURL(const QString& anchor) {
    QUrl url = SecureSettingURL(QStringLiteral("TFHelpBookURL"));
    // An empty address must stay without a fragment: QUrl counts a URL holding only a fragment as
    // valid, and callers use isValid to learn whether there is a help book.
    if (url.isValid() && !anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

void TFApplicationShowHelp(const HelpSender& sender) {
    const QUrl url = HelpBookURL(HelpAnchorForSender(sender));
    const bool opened = url.isValid() && menuCommandServices().openURL(url);
    if (!opened)
        TFWarnMsg(AppServices::localizedString(QStringLiteral("HelpBookUnavailable")));
    // Counted even when the book did not open. The count lives in the company's preferences, so
    // without an open company nothing is counted.
    if (Prefs* prefs = TFCompanyFileDoc::currentCompanyDoc() ? TFCompanyFileDoc::prefs() : nullptr)
        prefs->setTimesHelpUsed(prefs->timesHelpUsed() + 1);
}

namespace {

// What the application itself answers: help, and printing the key window's contents while no company is
// open (the company document answers it otherwise).
class ApplicationTarget : public ActionTarget {
public:
    bool respondsToAction(const QString& action) const override {
        return action == QLatin1String("showHelp:") ||
               (action == QLatin1String("printTF:") && TFAppDelegate::getAppDelegate()) ||
               (action == QLatin1String("showTechSupport:") &&
                MenuCommandHandlers::shared().hasHandler(QStringLiteral("showTechSupport:")));
    }
    bool performAction(const QString& action, TFMenuItem* sender) override {
        if (action == QLatin1String("showTechSupport:"))
            return MenuCommandHandlers::shared().run(action, 0);
        if (action == QLatin1String("printTF:")) {
            TFAppDelegate* delegate = TFAppDelegate::getAppDelegate();
            // Checked again here because sendAction does not validate the item first.
            if (!delegate || !delegate->canPrintTF())
                return false;
            delegate->printTF();
            return true;
        }
        // Whatever is not handled above is treated as help, so a new action in respondsToAction
        // needs its own branch before this point.
        HelpSender help;
        if (sender) {
            help.tag = sender->tag();
            if (sender->canTakeTitle())
                help.title = sender->title();
        }
        TFApplicationShowHelp(help);
        return true;
    }
    int8_t validateItem(TFMenuItem& item) override {
        if (item.action() == QLatin1String("showTechSupport:"))
            return 1;
        if (item.action() == QLatin1String("printTF:")) {
            TFAppDelegate* delegate = TFAppDelegate::getAppDelegate();
            return delegate && delegate->canPrintTF() ? 1 : 0;
        }
        return HelpBookURL(QString()).isValid() ? 1 : 0;
    }
};

} // namespace

ActionTarget* ApplicationActionTarget() {
    static ApplicationTarget target;
    return &target;
}
