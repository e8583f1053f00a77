#pragma once

// The chat submenu of a shared company (tag 1806, beside the Home Page item). Chat with the other users
// of a shared file belongs to the multi-user client; the document holds at most one chat controller,
// made through the registered maker the first time the submenu is validated in multi-user mode. Without
// a maker, or in a company opened by one user, the submenu's item is disabled.

#include <cstdint>
#include <functional>
#include <memory>

class TFCompanyFileDoc;
class TFMenuItem;

inline constexpr int32_t kChatMenuTag = 1806;

class TFChatController {
public:
    virtual ~TFChatController() = default;
    // Enables or disables the submenu's item (and fills the submenu) for the users there are now.
    virtual void updateEnabledOfChatMenuParent(TFMenuItem& parent) = 0;
};

// Makes the controller that keeps the submenu under the item; nullptr when it cannot.
using ChatControllerMaker =
    std::function<std::unique_ptr<TFChatController>(TFCompanyFileDoc& doc, TFMenuItem& parent)>;
// The multi-user client registers its maker here; none: no chat.
ChatControllerMaker& chatControllerMaker();

// Validates the chat submenu's item for the open company, as the Home Page item is validated.
void ValidateChatMenuParent(TFMenuItem& parent);
// The open company's controller; nullptr when none was made.
TFChatController* DocumentChatController();
// Drops the controller (the company closes).
void ClearDocumentChatController();
