#pragma once

// The open company document as the transaction engine sees it: its main context and connection, its record
// numbers and its transaction-line proxies. The company document registers itself while it is the current
// document; without one the engine finds no document.

#include <cstdint>
#include <memory>
#include <vector>

namespace store {
class Context;
class Object;
class TFCoreDataAccess;
} // namespace store

class TransDocument {
public:
    virtual ~TransDocument() = default;
    // The document's main context; none while its store is closed.
    virtual store::Context* managedObjectContext() const = 0;
    // The document's own connection on its main context.
    virtual store::TFCoreDataAccess& connection() = 0;
    // A record number of the general pool, never handed out before; 0 when none can be had.
    virtual uint32_t nextRecNum() = 0;
    // Makes the document's transaction-line proxies over the source lines, in place of any it had; nothing
    // without a main context.
    virtual void makeLineProxies(const std::vector<std::shared_ptr<store::Object>>& sources) = 0;
};

// The registered document, or nullptr.
TransDocument* CurrentTransDocument();
// Not owned; nullptr when the document closes.
void SetCurrentTransDocument(TransDocument* doc);
