#pragma once

// The document's commands on a selection: the formatting changes the palette and the menus send by name,
// the status stamp and print-label commands with their undo names, and the pictures of graphics.

#include "designer/SKTDrawDocument.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

namespace designer {

// Applies the named change ("lineColorChanged:" and the like) to the graphics it admits; false for a name
// that is no format change, which changes nothing.
bool PerformFormatChange(const std::vector<SKTGraphic*>& selection, const QString& name,
                         const QVariant& value);

// 0 none, 1 small, 2 large: one undo step named by the state, whose undo brings the old state back.
void SetStatusStampStatus(SKTDrawDocument& document, int state);
// One undo step, "Change Print Without Labels".
void SetPrintLabelState(SKTDrawDocument& document, bool on);
inline void TogglePrintLabelState(SKTDrawDocument& document) {
    SetPrintLabelState(document, !document.printLabelState());
}

// The document's graphics of a kind ("SKTRectangle", "SKTCircle", "SKTLine", "SKTTextArea", "SKTImage"),
// in list order.
std::vector<GraphicPtr> GraphicsWithClass(const SKTDrawDocument& document, const QString& className);

// The graphics drawn over their drawing bounds' union, back-most first: PNG bytes (empty for an empty union)
// and a one-page PDF.
QByteArray PNGRepresentationForGraphics(const std::vector<GraphicPtr>& graphics);
QByteArray PDFRepresentationForGraphics(const std::vector<GraphicPtr>& graphics);

// The document as a type asks for it: "application/pdf" the PDF of all its graphics, "image/png" their
// picture, anything else the template text.
QByteArray DataOfType(SKTDrawDocument& document, const QString& type);

} // namespace designer
