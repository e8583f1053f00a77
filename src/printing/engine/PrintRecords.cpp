/*
 * Packs a record's texts and raw values into one growing byte buffer and hands back 16-bit offsets
 * to them. The add functions reserve their space through append, which alone checks the capacity,
 * so a refused add leaves the buffer unchanged. Readers check an offset against the present size
 * before touching the bytes.
 */
#include "printing/engine/PrintRecords.h"

#include <algorithm>
#include <cstring>

PrintTextBuffer::PrintTextBuffer(qsizetype capacity)
    : capacity_(std::clamp<qsizetype>(capacity, 0, kMaxTextBuffer)) {}

// The pointer holds only until the next append, since growing may move the bytes; callers
// therefore keep offsets. The new bytes are not initialised, so the caller must fill all of them.
char* PrintTextBuffer::append(qsizetype length) {
    const qsizetype offset = bytes_.size();
    if (length < 0 || offset + length > capacity_ || offset >= kNoText)
        return nullptr;
    // A line's few values in one allocation, not one growth step each.
    if (bytes_.capacity() == 0)
        bytes_.reserve(std::min<qsizetype>(capacity_, 256));
    bytes_.resize(offset + length);
    return bytes_.data() + offset;
}

uint16_t PrintTextBuffer::add(std::string_view text) {
    // A NUL inside the text would end it early: keep what comes before it.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    const qsizetype offset = bytes_.size();
    // The extra byte is the NUL: "AB" added to an empty buffer takes 3 bytes at offset 0, and the
    // next text starts at 3.
    char* out = append(qsizetype(text.size()) + 1);
    if (!out)
        return kNoText;
    if (!text.empty()) // an empty view may hold no pointer
        std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return uint16_t(offset);
}

uint16_t PrintTextBuffer::add(const QString& text) {
    // Mostly ASCII (names, accounts, memos): copied across without a converted copy of its own.
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype length = text.size();
    // A NUL or non-ASCII character sends the whole text down the UTF-8 path below, where the other
    // overload cuts at the NUL.
    if (std::all_of(units, units + length, [](char16_t u) { return u != 0 && u < 0x80; })) {
        const qsizetype offset = bytes_.size();
        char* out = append(length + 1);
        if (!out)
            return kNoText;
        std::transform(units, units + length, out, [](char16_t u) { return char(u); });
        out[length] = '\0';
        return uint16_t(offset);
    }
    const QByteArray utf8 = text.toUtf8();
    return add(std::string_view(utf8.constData(), size_t(utf8.size())));
}

uint16_t PrintTextBuffer::addBytes(const void* bytes, qsizetype length) {
    const qsizetype offset = bytes_.size();
    char* out = append(length);
    if (!out)
        return kNoText;
    if (length > 0)
        std::memcpy(out, bytes, size_t(length));
    return uint16_t(offset);
}

bool PrintTextBuffer::readBytes(uint16_t offset, void* out, qsizetype length) const {
    // Widened before adding, so the sum cannot wrap at 16 bits.
    if (offset == kNoText || length < 0 || qsizetype(offset) + length > bytes_.size())
        return false;
    std::memcpy(out, bytes_.constData() + offset, size_t(length));
    return true;
}

const char* PrintTextBuffer::text(uint16_t offset) const {
    if (offset == kNoText || offset >= bytes_.size())
        return nullptr;
    const char* start = bytes_.constData() + offset;
    // Raw values and texts share the buffer, so a terminator must be found before the pointer can
    // serve as a C string.
    if (!std::memchr(start, 0, size_t(bytes_.size() - offset)))
        return nullptr;
    return start;
}

QString PrintTextBuffer::string(uint16_t offset) const {
    const char* t = text(offset);
    return t ? QString::fromUtf8(t) : QString();
}

void PrintTextBuffer::setBytes(QByteArray bytes) {
    // The cut may take the last text's NUL; text() then answers nullptr for it.
    if (bytes.size() > capacity_)
        bytes.truncate(capacity_);
    bytes_ = std::move(bytes);
}

REPORT_LINE::REPORT_LINE(uint16_t cols) : numCols(int16_t(cols)), colVals(cols, 0) {
    // The size is only a limit: no bytes are allocated before the first append.
    data = std::make_shared<PrintTextBuffer>(kMaxTextBuffer);
}

HEADER_FOOTER_INFO::HEADER_FOOTER_INFO(qsizetype dataSize) {
    tag = kTagHeaderFooter;
    data = std::make_shared<PrintTextBuffer>(dataSize);
}
