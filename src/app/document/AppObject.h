#pragma once

// The application object's part of the menus: the router that sends a named action to the key window,
// then to the open company document, then to the application's delegate; the final say of the current
// user's roles over every item; the internal clipboard kind that copying through the menus resets; and
// help, which takes its anchor from the sender and counts every use. Main thread only.

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

class TFMenuItem;

// One receiver of named actions.
class ActionTarget {
public:
    virtual ~ActionTarget() = default;
    virtual bool respondsToAction(const QString& action) const = 0;
    // True when the action ran.
    virtual bool performAction(const QString& action, TFMenuItem* sender) = 0;
    // 0 disabled, 1 enabled; other values are passed on as they are.
    virtual int8_t validateItem(TFMenuItem& item) = 0;
};

class CommandRouter {
public:
    static CommandRouter& shared();

    // The key window's procedure or controller as a target; nullptr when no window is key (or the key
    // window takes no named actions).
    std::function<ActionTarget*()> keyWindowTarget;
    // The open company document's target; nullptr while no company is open.
    std::function<ActionTarget*()> documentTarget;
    // The application's delegate (not owned); nullptr for none.
    ActionTarget* delegateTarget = nullptr;

    // The first of key window, document and delegate that responds to the action; nullptr when none.
    ActionTarget* targetForAction(const QString& action) const;
    // "copy:" first resets the internal clipboard kind. True when a target took the action.
    bool sendAction(const QString& action, TFMenuItem* sender);
    // Whether the item is enabled: its target's answer, then the current user's roles. An item that no
    // target takes is disabled.
    bool validate(TFMenuItem& item) const;
};

// The application's own actions (help).
ActionTarget* ApplicationActionTarget();

// 0 when the system clipboard holds what was copied last; other values name the internal content.
int16_t& ihaScrapKind();

// What asked for help.
struct HelpSender {
    std::optional<QString> string; // a text sender is the anchor itself
    int32_t tag = 0;
    std::optional<QString> title;
    int32_t intValue = 0;

    static HelpSender document() { return {}; }
    static HelpSender none() { return {}; }
    static HelpSender number(int32_t value) {
        HelpSender s;
        s.intValue = value;
        return s;
    }
    static HelpSender text(const QString& anchor) {
        HelpSender s;
        s.string = anchor;
        return s;
    }
};

// The anchor the sender names; empty for the book's start.
QString HelpAnchorForSender(const HelpSender& sender);
// The help book's address with the anchor as fragment; invalid when the book's setting
// ("TFHelpBookURL") is unset or not https.
QUrl HelpBookURL(const QString& anchor);
// Opens the help book at the sender's anchor, tells the user when it cannot be opened, and counts the
// use in the company preferences.
void TFApplicationShowHelp(const HelpSender& sender);
