/*
 * Hands each notice about a line or link to the registered listeners, one after another, before
 * the call returns. Adding and removing edit one shared list, which tellAll reads for every
 * notice.
 */
#include "transactions/txlist/TxListNotices.h"

#include <algorithm>
#include <vector>

namespace {

// Holds plain pointers and owns none: a listener must be removed before it is destroyed, or the
// next notice calls through a dangling pointer.
std::vector<TxListNoticeListener*>& listeners() {
    static std::vector<TxListNoticeListener*> all;
    return all;
}

// Over a copy, so that a listener may register or remove listeners while it is called.
template <class Call>
void tellAll(const Call& call) {
    const std::vector<TxListNoticeListener*> snapshot = listeners();
    for (TxListNoticeListener* l : snapshot) {
        const auto& now = listeners();
        // Tests the live list, not the copy: with A, B and C registered, if A removes B, B is
        // skipped and C still called. A listener added meanwhile first hears the next notice.
        if (std::find(now.begin(), now.end(), l) != now.end()) {
            call(*l);
        }
    }
}

} // namespace

void TxListAddNoticeListener(TxListNoticeListener* listener) {
    auto& all = listeners();
    if (listener && std::find(all.begin(), all.end(), listener) == all.end()) {
        all.push_back(listener);
    }
}

void TxListRemoveNoticeListener(TxListNoticeListener* listener) {
    // A null or unregistered pointer matches nothing and leaves the list unchanged.
    std::erase(listeners(), listener);
}

void TargAdded(const Target& line, int32_t recNum, const store::ObjectId& id, QStringView source) {
    tellAll([&](TxListNoticeListener& l) { l.targAdded(line, recNum, id, source); });
}

void TargUpdated(const Target& oldLine, const Target& newLine, int32_t recNum, const store::ObjectId& id,
                 const Master* header, const LinkUpdate* linkUpdate, QStringView source, TxList* list) {
    tellAll([&](TxListNoticeListener& l) {
        l.targUpdated(oldLine, newLine, recNum, id, header, linkUpdate, source, list);
    });
}

void TargRemoved(const Target& line, int32_t recNum, const store::ObjectId& id, const Master& header,
                 QStringView source) {
    tellAll([&](TxListNoticeListener& l) { l.targRemoved(line, recNum, id, header, source); });
}

void LinkAdded(const Link& link, QStringView source) {
    tellAll([&](TxListNoticeListener& l) { l.linkAdded(link, source); });
}

void LinkRemoved(const Link& link, QStringView source) {
    tellAll([&](TxListNoticeListener& l) { l.linkRemoved(link, source); });
}
