// tfstampgen: writes the status stamps the printed forms carry ("Paid", "Pending" ...), each a one-page PDF
// with the word in a rotated frame, large and small, into the output folder.
//   tfstampgen -o output-folder

#include "platform/HelpOption.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <cstdio>

namespace {

struct Stamp {
    const char* file;
    const char* word;
};

constexpr Stamp kStamps[] = {
    {"Paid", "PAID"},
    {"Pending", "PENDING"},
    {"ReceivedInFull", "RECEIVED IN FULL"},
    {"Closed", "CLOSED"},
    {"ItemReceiptOnly", "ITEM RECEIPT ONLY"},
};

constexpr double kAngle = -20.0;

// The page size depends on the measured word, so the frame is worked out first and the PDF opened
// after. False means the painter could not start or finish on the file.
bool writeStamp(const QString& path, const QString& word, double points) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPointSizeF(points);
    const QFontMetricsF metrics(font);
    const double pad = points * 0.4;
    const QSizeF frame(metrics.horizontalAdvance(word) + 2 * pad, metrics.height() + 2 * pad);
    // A rectangle turned by a takes w cos a + h sin a across and w sin a + h cos a down. A 100 by
    // 30 frame at 20 degrees needs about 104.2 by 62.4; the 4 added leaves room for the pen, half
    // of which lies outside the frame.
    const double a = std::abs(kAngle) * M_PI / 180;
    const QSizeF page(frame.width() * std::cos(a) + frame.height() * std::sin(a) + 4,
                      frame.width() * std::sin(a) + frame.height() * std::cos(a) + 4);

    QPdfWriter writer(path);
    // At 72 dots per inch one painter unit is one point, so the page size in points also serves as
    // painter coordinates.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("tfstampgen"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const QColor red(200, 30, 30);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin goes to the page centre before the turn, so the box, laid out around (0, 0),
    // rotates about its own middle.
    painter.translate(page.width() / 2, page.height() / 2);
    painter.rotate(kAngle);
    const QRectF box(-frame.width() / 2, -frame.height() / 2, frame.width(), frame.height());
    painter.setPen(QPen(red, std::max(1.5, points / 8)));
    painter.drawRoundedRect(box, pad / 2, pad / 2);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, word);
    return painter.end();
}

constexpr char kUsage[] = "usage: tfstampgen -o output-folder\n";

} // namespace

int main(int argc, char** argv) {
    if (AnswerHelp(argc, argv, kUsage))
        return 0;
    // Fonts and their metrics need a QGuiApplication; help is answered before it, without one.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || args[1] != QLatin1String("-o")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString folder = args[2];
    if (!QDir().mkpath(folder))
        return 1;
    // The first failure ends the run, and stamps already written stay in the folder.
    for (const Stamp& s : kStamps) {
        const QString word = QString::fromLatin1(s.word);
        if (!writeStamp(QStringLiteral("%1/%2_Large.pdf").arg(folder, QLatin1String(s.file)), word, 24) ||
            !writeStamp(QStringLiteral("%1/%2_Small.pdf").arg(folder, QLatin1String(s.file)), word, 12)) {
            std::fprintf(stderr, "tfstampgen: cannot write %s\n", s.file);
            return 1;
        }
    }
    return 0;
}
