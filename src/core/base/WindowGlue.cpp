#include "core/base/WindowGlue.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

#include <cstring>
#include <dlfcn.h>

namespace {

constexpr const char* kNeedsPositioning = "tfNeedsPositioning";
constexpr const char* kIsUnstable = "tfIsUnstable";
constexpr const char* kIsWindowSizeUnspecified = "tfIsWindowSizeUnspecified";

void setFlag(TFWindowRef window, const char* name, bool on) {
    if (window)
        window->setProperty(name, on);
}

bool flag(TFWindowRef window, const char* name) {
    return window && window->property(name).toBool();
}

} // namespace

void setNeedsPositioning(TFWindowRef window, bool on) {
    setFlag(window, kNeedsPositioning, on);
}
bool needsPositioning(TFWindowRef window) {
    return flag(window, kNeedsPositioning);
}
void setIsUnstable(TFWindowRef window, bool on) {
    setFlag(window, kIsUnstable, on);
}
bool isUnstable(TFWindowRef window) {
    return flag(window, kIsUnstable);
}
void setIsWindowSizeUnspecified(TFWindowRef window, bool on) {
    setFlag(window, kIsWindowSizeUnspecified, on);
}
bool isWindowSizeUnspecified(TFWindowRef window) {
    return flag(window, kIsWindowSizeUnspecified);
}

bool Util::AnyWindowsOpen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::focusWindow();
}

QString Util::StripPassword(const QString& text) {
    return text.trimmed();
}

QUrl Util::GetAppResourceNSURL() {
    // The resources are compiled into this library, so its file is the resource file.
    static const QUrl url = [] {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&Util::GetAppResourceNSURL), &info) && info.dli_fname)
            return QUrl::fromLocalFile(QString::fromLocal8Bit(info.dli_fname));
        return QUrl();
    }();
    return url;
}

void GlueGetIconSize(int16_t* width, int16_t* height) {
    if (width)
        *width = 32;
    if (height)
        *height = 32;
}

// ---- Check marks ---------------------------------------------------------------------------------------

namespace {

// The pictures of the four form styles: a plain tick, a cross, a heavy tick, and a tick in a box.
QImage drawCheckMark(int16_t style) {
    constexpr int kSize = 12;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(1.5, 6.5);
    tick.lineTo(4.5, 9.5);
    tick.lineTo(10.5, 2.5);
    switch (style) {
    case 1:
        p.setPen(QPen(Qt::black, 1.5));
        p.drawPath(tick);
        break;
    case 2:
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(QPointF(2, 2), QPointF(10, 10));
        p.drawLine(QPointF(10, 2), QPointF(2, 10));
        break;
    case 3:
        p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
        break;
    default:
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1));
        p.setPen(QPen(Qt::black, 1.5));
        p.drawPath(tick);
        break;
    }
    return image;
}

} // namespace

const QImage& CheckMarkForStyle(int16_t style) {
    static QHash<int16_t, QImage> marks;
    const int16_t key = style >= 1 && style <= 4 ? style : int16_t(4);
    auto it = marks.find(key);
    if (it == marks.end())
        it = marks.insert(key, drawCheckMark(key));
    return *it;
}

void DrawCheckInRect(QPainter& painter, const QRectF& rect, const QImage& image) {
    if (image.isNull())
        return;
    const QSizeF size = image.deviceIndependentSize();
    const QPointF at(rect.x() + (rect.width() - size.width()) / 2,
                     rect.y() + (rect.height() - size.height()) / 2);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(at, image);
    painter.restore();
}

// ---- Fonts -------------------------------------------------------------------------------------------

MLogFont PRLogfontToLogfont(const PRLOGFONT& record) {
    MLogFont font;
    font.lfHeight = record.lfHeight;
    font.lfWeight = record.lfWeight ? 1 : 0;
    font.lfItalic = record.lfItalic;
    font.lfUnderline = record.lfUnderline;
    font.lfStrikeOut = record.lfStrikeOut;
    font.lfOutline = record.lfOutline;
    font.lfShadow = record.lfShadow;
    font.lfCondensed = record.lfCondensed;
    font.lfExtended = record.lfExtended;
    font.lfFaceName = record.faceName();
    return font;
}

void LogfontToPRLogfont(PRLOGFONT* record, const MLogFont& font) {
    if (!record)
        return;
    record->lfHeight = int32_t(font.lfHeight);
    record->lfWeight = uint8_t(font.lfWeight & 1);
    record->lfItalic = font.lfItalic;
    record->lfUnderline = font.lfUnderline;
    record->lfStrikeOut = font.lfStrikeOut;
    record->lfOutline = font.lfOutline;
    record->lfShadow = font.lfShadow;
    record->lfCondensed = font.lfCondensed;
    record->lfExtended = font.lfExtended;
    QByteArray name = font.lfFaceName.toUtf8();
    if (name.size() > 255) {
        qsizetype cut = 255;
        while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80)
            --cut; // never split a character
        name.truncate(cut);
    }
    std::memset(record->lfFaceName, 0, sizeof record->lfFaceName);
    std::memcpy(record->lfFaceName, name.constData(), std::size_t(name.size()));
}

// ---- Notes ---------------------------------------------------------------------------------------------

namespace {
NotepadOpener& notepadOpener() {
    static NotepadOpener opener;
    return opener;
}
} // namespace

void SetNotepadOpener(NotepadOpener opener) {
    notepadOpener() = std::move(opener);
}

void Notepad(TFWindowRef window, int16_t, int32_t nameRecNum) {
    if (const NotepadOpener& opener = notepadOpener())
        opener(window, nameRecNum);
}
