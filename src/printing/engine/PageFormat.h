#pragma once

// A printer's page format: the page layout, the printer it was set up for and the scale. Its stored form
// (blob kind 5 beside a printer's settings) is a small versioned record of ours, every field checked on
// reading, since stored bytes are untrusted.

#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <cstdint>
#include <optional>

struct PageFormat {
    QPageLayout layout{QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                       QPageLayout::Point};
    QString printerName;
    int32_t scalePercent = 100;

    bool isPortrait() const { return layout.orientation() == QPageLayout::Portrait; }
    bool operator==(const PageFormat& other) const {
        return layout.isEquivalentTo(other.layout) && layout.orientation() == other.layout.orientation() &&
               printerName == other.printerName && scalePercent == other.scalePercent;
    }
};

// The stored form: version, page-size id or custom size in points, orientation, four margins in points,
// scale percent and a length-prefixed UTF-8 printer name of at most 255 bytes; little-endian.
QByteArray FlattenPageFormat(const PageFormat& format);
// Rebuilds a page format; none when the bytes are short, long, of another version or hold a value out of
// range.
std::optional<PageFormat> UnflattenPageFormat(const QByteArray& bytes);

// The page setup a form template carries: a keyed archive of a print info whose attributes dictionary
// gives the paper (by size in points, else by a known name), the orientation, the scale and the margins.
// Only those keys are read, each range-checked, and nothing else of the archive is decoded; none when the
// archive is not of a print info or gives none of them.
std::optional<PageFormat> ReadPrintInfoArchive(const QByteArray& archive);
