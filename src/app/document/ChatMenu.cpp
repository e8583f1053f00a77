#include "app/document/ChatMenu.h"

#include "app/base/MenuModel.h"
#include "app/document/TFCompanyFileDoc.h"

namespace {

struct HeldController {
    // The company the controller was made for: a controller never outlives its company's store.
    std::weak_ptr<store::Store> store;
    std::unique_ptr<TFChatController> controller;
};

HeldController& held() {
    static HeldController h;
    return h;
}

} // namespace

ChatControllerMaker& chatControllerMaker() {
    static ChatControllerMaker maker;
    return maker;
}

TFChatController* DocumentChatController() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    HeldController& h = held();
    if (!doc || !h.controller || h.store.lock() != doc->store()) {
        ClearDocumentChatController();
        return nullptr;
    }
    return h.controller.get();
}

void ClearDocumentChatController() {
    HeldController& h = held();
    h.controller.reset();
    h.store.reset();
}

void ValidateChatMenuParent(TFMenuItem& parent) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !doc->isMultiUser()) {
        parent.setEnabledNow(false);
        return;
    }
    TFChatController* controller = DocumentChatController();
    if (!controller) {
        const ChatControllerMaker& maker = chatControllerMaker();
        std::unique_ptr<TFChatController> made = maker ? maker(*doc, parent) : nullptr;
        if (!made) {
            // No chat service: the submenu would be empty.
            parent.setEnabledNow(false);
            return;
        }
        HeldController& h = held();
        h.controller = std::move(made);
        h.store = doc->store();
        // A new controller sets the item up as it is made.
        return;
    }
    controller->updateEnabledOfChatMenuParent(parent);
}
