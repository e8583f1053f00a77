#pragma once

// The program's built-in form templates, made as designer documents: each built-in record number is a
// form type, a column set and a look; records that share all three share one layout. tools/templategen
// writes every layout's template text into resources/bundle/templates/ with index.plist mapping record
// numbers to files.

#include "designer/SKTDrawDocument.h"

#include <QRectF>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace designer {

struct BuiltInLayout {
    int formType = 0;
    QString columnSet;
    QString look;
    // The layout's file in resources/bundle/templates/.
    QString fileName() const;
    friend bool operator<(const BuiltInLayout& a, const BuiltInLayout& b) {
        return std::tie(a.formType, a.columnSet, a.look) < std::tie(b.formType, b.columnSet, b.look);
    }
};

// Every built-in record number (1-15, 20-54, 99, 100-219) and its layout.
const std::map<int32_t, BuiltInLayout>& BuiltInRecords();

// A data field of a layout where it prints: its print field number and its data area's place on the page.
struct PlacedField {
    int32_t fieldID = 0;
    QRectF place;
};
// The layout's header and footer data fields, then its table columns (their bodies' places).
std::vector<PlacedField> BuiltInPlacedFields(const BuiltInLayout& layout);

// The layout as a document with its graphics and ticked fields.
std::unique_ptr<SKTDrawDocument> MakeBuiltInDocument(const BuiltInLayout& layout);

// The template text of a layout: the document's text, with the form title in the screen-entry fields
// (the entry screen takes its title from there; the designer's field lists hold no title field).
QByteArray BuiltInTemplateText(const BuiltInLayout& layout);

} // namespace designer
