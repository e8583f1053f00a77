#pragma once
// The object manager's side of the lists' load: a proxy for every entry a list reads, the manager's
// save observation off around the load's own store save, and the display order of each list shown in
// the user's order, built from the saved order and written into the list's main index; and whether a
// list is shown in the user's order now.

#include "lists/engine/EdListLoadObserver.h"

namespace objects {

class ObjectsMgr;
class ObjectsMgrDocument;

class EdListLoadObjects : public EdListLoadObserver {
public:
    EdListLoadObjects(ObjectsMgr& mgr, ObjectsMgrDocument& document) : m_mgr(mgr), m_doc(document) {}

    void didLoadEntry(EdListType& list, const EdListStoredRecord& entry) override;
    void willSaveAfterLoad() override;
    void didSaveAfterLoad() override;
    std::optional<int16_t> writeDisplayOrder(EdListType& list, const EdListLoadData& data) override;
    bool showsUserOrder(const EdListType& list) const override;

private:
    ObjectsMgr& m_mgr;
    ObjectsMgrDocument& m_doc;
    bool m_wasObserving = false;
};

} // namespace objects
