/*
 * Lets the names list ask whether a name's proxy is being edited; without a current manager or
 * proxy the answer is no.
 */
#include "objects/NameObjectHooks.h"

#include "lists/kinds/NameHooks.h"
#include "objects/ObjectsMgr.h"

void ObjectsRegisterNameHooks() {
    NameHooks().isBeingEdited = [](int16_t recNum) {
        objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
        const objects::EdListItemPtr name =
            mgr ? mgr->lookupObjectOfClass(objects::ProxyClass::TFName, recNum) : nullptr;
        return name && name->isBeingEdited();
    };
}
