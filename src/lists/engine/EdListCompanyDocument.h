#pragma once

// The open company document as the lists' store sees it. The company document answers it; tests may give
// their own.

namespace store {
class Context;
class TFCoreDataAccess;
} // namespace store

class EdListCompanyDocument {
public:
    virtual ~EdListCompanyDocument() = default;
    // The document's main context; none while its store is closed.
    virtual store::Context* managedObjectContext() const = 0;
    // The document's own connection on its main context.
    virtual store::TFCoreDataAccess& connection() = 0;
    virtual bool isMultiUser() const = 0;
};
