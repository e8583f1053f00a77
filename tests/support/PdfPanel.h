#pragma once

// The print panel as a user answers it with "Save as PDF" (or with another answer): the job goes into a
// PDF at `path`, and the run is counted.

#include "printing/engine/PrintEngineView.h"

#include <QString>

namespace testsupport {

class PdfPanel : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        ++runs;
        return view.writePdf(path) ? answer : PrintDisposition::Failed;
    }
    QString path;
    PrintDisposition answer = PrintDisposition::SavedPdf;
    int runs = 0;
};

} // namespace testsupport
