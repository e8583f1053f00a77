/*
 * Reads and writes one bound field through a type-erased pointer. Each access first settles the
 * base (the caller's, or the stored one when that is nil), then takes one of two roads. An object
 * binding goes through the base's own getKey and setKey. A record binding goes through locate,
 * which compares the record type before a locator casts the pointer, and then kind_ decides the
 * cast in value and setValue. The two switches must therefore agree with the kind that kindOf
 * chose when the binder was made.
 */
#include "forms/FODataBinder.h"

#include <QByteArray>

// Adds characters while their UTF-8 bytes still fit. With a limit of 3, "aé€" takes 1 byte for a,
// 2 for é, and stops before the 3 bytes of €, giving "aé". A limit of 0 or less gives a null
// string.
QString FormCutText(const QString& text, int limitBytes) {
    if (limitBytes <= 0)
        return QString();
    if (text.toUtf8().size() <= limitBytes)
        return text;
    QString out;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character.
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        const int bytes = static_cast<int>(ch.toUtf8().size());
        // Stops at the first character that does not fit; skipping it and trying shorter ones
        // would return something that is not a prefix.
        if (used + bytes > limitBytes)
            break;
        out += ch;
        used += bytes;
        i += len;
    }
    return out;
}

std::shared_ptr<FODataBinder> FODataBinder::dataBinderWithDataSize(int16_t dataSize,
                                                                   const QString& fieldName) {
    // The constructor is private, so std::make_shared could not call it. recordType_ and locator_
    // stay empty, which makes locate answer nullptr for an object binding.
    std::shared_ptr<FODataBinder> b(new FODataBinder);
    b->kind_ = FormBindKind::ObjectKey;
    b->dataSize_ = dataSize;
    b->fieldName_ = fieldName;
    return b;
}

void* FODataBinder::locate(const FormDataRef& base) const {
    // The locators cast a void pointer without a check, so this comparison is what keeps them off
    // a foreign record. Types must be equal: a record class derived from the bound one does not
    // match. recordType_ is tested before it is dereferenced.
    if (!base.ptr || !base.type || !recordType_ || *base.type != *recordType_ || !locator_)
        return nullptr;
    return locator_(base.ptr);
}

void* FODataBinder::criterionIn(const FormDataRef& given) const {
    const FormDataRef& base = baseOr(given);
    // criterionLocator_ casts unchecked too, so locate runs first for its type test, not for its
    // result.
    if (!criterionLocator_ || !locate(base))
        return nullptr;
    return criterionLocator_(base.ptr);
}

bool FODataBinder::hasField(const FormDataRef& given) const {
    const FormDataRef& base = baseOr(given);
    // A key whose value is an invalid QVariant counts as absent, the same rule as in value.
    if (isObject())
        return base.ptr && base.getKey && base.getKey(base.ptr, fieldName_).isValid();
    return locate(base) != nullptr;
}

std::optional<FormFieldValue> FODataBinder::value(const FormDataRef& given) const {
    const FormDataRef& base = baseOr(given);
    if (isObject()) {
        if (!base.ptr || !base.getKey)
            return std::nullopt;
        QVariant v = base.getKey(base.ptr, fieldName_);
        if (!v.isValid())
            return std::nullopt;
        return FormFieldValue(std::move(v));
    }
    void* field = locate(base);
    if (!field)
        return std::nullopt;
    switch (kind_) {
    case FormBindKind::Int8:
        // The signedness matters when widening: the byte 0xFF reads as 255 from an unsigned field
        // and as -1 from a signed one.
        return FormFieldValue(isUnsigned_ ? int32_t(*static_cast<uint8_t*>(field))
                                          : int32_t(*static_cast<int8_t*>(field)));
    case FormBindKind::Int16:
        return FormFieldValue(isUnsigned_ ? int32_t(*static_cast<uint16_t*>(field))
                                          : int32_t(*static_cast<int16_t*>(field)));
    case FormBindKind::Int32:
        return FormFieldValue(*static_cast<int32_t*>(field));
    case FormBindKind::Flag:
        return FormFieldValue(*static_cast<bool*>(field));
    case FormBindKind::Date:
        return FormFieldValue(*static_cast<DateType*>(field));
    case FormBindKind::Amount:
        return FormFieldValue(*static_cast<BalType*>(field));
    // Both text kinds are stored as a QString; the byte limit matters when writing, not here.
    case FormBindKind::Text:
    case FormBindKind::TextObject:
        return FormFieldValue(*static_cast<QString*>(field));
    case FormBindKind::DateObject:
        return FormFieldValue(*static_cast<QDate*>(field));
    case FormBindKind::ObjectKey:
        break;
    }
    return std::nullopt;
}

bool FODataBinder::setValue(const FormFieldValue& v, const FormDataRef& given) {
    const FormDataRef& base = baseOr(given);
    if (isObject()) {
        // An object key takes a QVariant alone; a plain int32_t or QString in the variant is
        // refused, so callers wrap it first.
        if (!base.ptr || !base.setKey || !std::holds_alternative<QVariant>(v))
            return false;
        return base.setKey(base.ptr, fieldName_, std::get<QVariant>(v));
    }
    void* field = locate(base);
    if (!field)
        return false;
    switch (kind_) {
    case FormBindKind::Int8:
    case FormBindKind::Int16:
    // A flag is accepted as 1 or 0. Narrow fields keep the low bits: 300 written to a one-byte
    // field is stored as 44, and -1 as 0xFF, which a signed field reads back as -1.
    case FormBindKind::Int32: {
        int32_t n = 0;
        if (const auto* i = std::get_if<int32_t>(&v))
            n = *i;
        else if (const auto* f = std::get_if<bool>(&v))
            n = *f ? 1 : 0;
        else
            return false;
        // The field's own width: the low bytes of the value.
        if (kind_ == FormBindKind::Int8)
            *static_cast<uint8_t*>(field) = static_cast<uint8_t>(n);
        else if (kind_ == FormBindKind::Int16)
            *static_cast<uint16_t*>(field) = static_cast<uint16_t>(n);
        else
            *static_cast<int32_t*>(field) = n;
        return true;
    }
    case FormBindKind::Flag:
        if (const auto* f = std::get_if<bool>(&v))
            *static_cast<bool*>(field) = *f;
        else if (const auto* i = std::get_if<int32_t>(&v))
            *static_cast<bool*>(field) = *i != 0;
        else
            return false;
        return true;
    case FormBindKind::Date:
        if (const auto* d = std::get_if<DateType>(&v)) {
            *static_cast<DateType*>(field) = *d;
            return true;
        }
        return false;
    case FormBindKind::Amount:
        if (const auto* a = std::get_if<BalType>(&v)) {
            *static_cast<BalType*>(field) = *a;
            return true;
        }
        return false;
    case FormBindKind::Text:
    case FormBindKind::TextObject:
        // The cut happens on the way in, so a limited text that is read back may be shorter than
        // the one written, although the call answered true.
        if (const auto* s = std::get_if<QString>(&v)) {
            *static_cast<QString*>(field) = kind_ == FormBindKind::Text ? FormCutText(*s, textLimit_) : *s;
            return true;
        }
        return false;
    case FormBindKind::DateObject:
        if (const auto* d = std::get_if<QDate>(&v)) {
            *static_cast<QDate*>(field) = *d;
            return true;
        }
        return false;
    case FormBindKind::ObjectKey:
        break;
    }
    return false;
}
