/*
 * Keeps the one registered document as a plain pointer, initially null.
 */
#include "transactions/engine/TransDocument.h"

namespace {
TransDocument* gDocument = nullptr;
} // namespace

TransDocument* CurrentTransDocument() {
    return gDocument;
}

void SetCurrentTransDocument(TransDocument* doc) {
    gDocument = doc;
}
