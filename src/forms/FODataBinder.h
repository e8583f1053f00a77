#pragma once

// The binding of a form object to one field of the client's record. A binder is a typed field reference:
// a member of the record type (or of the transaction's source line), its value kind and its name. An
// object binding reaches a key of an object through the object's key-value access instead.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "forms/FormData.h"
#include "records/TransactionRecords.h"
#include "transactions/engine/TransType.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The kinds of bound values.
enum class FormBindKind : uint8_t {
    Int8,
    Int16,
    Int32,
    Flag,
    Date,       // DateType
    Amount,     // BalType
    Text,       // QString with a byte limit
    TextObject, // QString of any length
    DateObject, // QDate
    ObjectKey,  // a key of an object, by key-value access
};

// A bound value: integers of every width as int32_t.
using FormFieldValue =
    std::variant<std::monostate, int32_t, bool, DateType, BalType, QString, QDate, QVariant>;

// The longest prefix of the text whose UTF-8 form fits the byte limit, cut between characters.
QString FormCutText(const QString& text, int limitBytes);

class FODataBinder {
public:
    // A binder of a field of Record. The base is usually set later (setData).
    template <class Record, class M>
    static std::shared_ptr<FODataBinder> dataBinderWithData(M Record::*member, const QString& fieldName,
                                                            int16_t textLimit = 0, FormDataRef base = {});
    // A binder of a field of the transaction's source line (its line 0); the base is the transaction.
    template <class M>
    static std::shared_ptr<FODataBinder> sourceLineBinder(M TargetFields::*member, const QString& fieldName,
                                                          int16_t textLimit = 0);
    // A binder of a field that `locate` finds in a record of type Record (an element of an array field);
    // a locator answering nullptr means the record has no such field.
    template <class Record, class M>
    static std::shared_ptr<FODataBinder> locatedBinder(std::function<M*(Record&)> locate,
                                                       const QString& fieldName, int16_t textLimit = 0);
    // A binder of a field of one line of the transaction, the line's index asked at each access (a line
    // the transaction does not have has no field); the base is the transaction.
    template <class M>
    static std::shared_ptr<FODataBinder> lineBinder(M TargetFields::*member, const QString& fieldName,
                                                    int16_t textLimit, std::function<int16_t()> lineIndex);
    // A binder of a list criterion of Record (an EdListCritType): the field is the criterion's kind, and
    // criterionIn reaches the whole criterion, whose entry set a choice of several entries replaces.
    template <class Record, class Crit>
    static std::shared_ptr<FODataBinder> criterionBinder(Crit Record::*member, const QString& fieldName,
                                                         FormDataRef base = {});
    // The criterion (an EdListCritType) whose kind a criterion binder binds, in the base (nil: the
    // binder's own); nullptr for other binders or a base without the field.
    void* criterionIn(const FormDataRef& base = {}) const;
    // An object binding of the key `fieldName`, of the given size; no base yet.
    static std::shared_ptr<FODataBinder> dataBinderWithDataSize(int16_t dataSize, const QString& fieldName);

    void setData(FormDataRef base) { data_ = base; }
    const FormDataRef& data() const { return data_; }
    int16_t dataSize() const { return dataSize_; }
    const QString& fieldName() const { return fieldName_; }
    bool isObject() const { return kind_ == FormBindKind::ObjectKey; }
    // Whether the field belongs to the transaction's source line.
    bool isSourceLine() const { return sourceLine_; }
    FormBindKind kind() const { return kind_; }

    // Whether the base (nil: the binder's own) has the bound field: a base of the record type (a
    // transaction with a line 0 for a source-line binder), or an object with key-value access.
    bool hasField(const FormDataRef& base = {}) const;
    // The bound value in the base; nullopt when the base does not have the field.
    std::optional<FormFieldValue> value(const FormDataRef& base = {}) const;
    // Writes the value (converted to the field's kind; a text cut at the limit); false when the base does
    // not have the field or the value is of another kind.
    bool setValue(const FormFieldValue& value, const FormDataRef& base = {});

private:
    FODataBinder() = default;
    const FormDataRef& baseOr(const FormDataRef& base) const { return base ? base : data_; }
    void* locate(const FormDataRef& base) const;

    template <class M>
    static constexpr FormBindKind kindOf(int16_t textLimit);
    // A binder of a field of type M in a record of the type, without its locator yet.
    template <class M>
    static std::shared_ptr<FODataBinder> typedBinder(const QString& fieldName, int16_t textLimit,
                                                     const std::type_info& recordType);

    FormDataRef data_;
    int16_t dataSize_ = 0;
    QString fieldName_;
    FormBindKind kind_ = FormBindKind::Int32;
    bool sourceLine_ = false;
    bool isUnsigned_ = false;
    int16_t textLimit_ = 0;
    const std::type_info* recordType_ = nullptr;
    std::function<void*(void* record)> locator_;
    std::function<void*(void* record)> criterionLocator_;
};

template <class M>
constexpr FormBindKind FODataBinder::kindOf(int16_t textLimit) {
    if constexpr (std::is_same_v<M, bool>)
        return FormBindKind::Flag;
    else if constexpr (std::is_integral_v<M> && sizeof(M) == 1)
        return FormBindKind::Int8;
    else if constexpr (std::is_integral_v<M> && sizeof(M) == 2)
        return FormBindKind::Int16;
    else if constexpr (std::is_integral_v<M> && sizeof(M) == 4)
        return FormBindKind::Int32;
    else if constexpr (std::is_same_v<M, DateType>)
        return FormBindKind::Date;
    else if constexpr (std::is_same_v<M, BalType>)
        return FormBindKind::Amount;
    else if constexpr (std::is_same_v<M, QString>)
        return textLimit > 0 ? FormBindKind::Text : FormBindKind::TextObject;
    else if constexpr (std::is_same_v<M, QDate>)
        return FormBindKind::DateObject;
    else
        static_assert(sizeof(M) == 0, "a form field is an integer, flag, date, amount or text");
}

template <class M>
std::shared_ptr<FODataBinder> FODataBinder::typedBinder(const QString& fieldName, int16_t textLimit,
                                                        const std::type_info& recordType) {
    std::shared_ptr<FODataBinder> b(new FODataBinder);
    b->kind_ = kindOf<M>(textLimit);
    b->isUnsigned_ = std::is_unsigned_v<M>;
    b->dataSize_ = std::is_same_v<M, QString> ? textLimit : static_cast<int16_t>(sizeof(M));
    b->textLimit_ = textLimit;
    b->fieldName_ = fieldName;
    b->recordType_ = &recordType;
    return b;
}

template <class Record, class M>
std::shared_ptr<FODataBinder> FODataBinder::dataBinderWithData(M Record::*member, const QString& fieldName,
                                                               int16_t textLimit, FormDataRef base) {
    std::shared_ptr<FODataBinder> b = typedBinder<M>(fieldName, textLimit, typeid(Record));
    b->locator_ = [member](void* record) -> void* { return &(static_cast<Record*>(record)->*member); };
    b->data_ = base;
    return b;
}

template <class Record, class M>
std::shared_ptr<FODataBinder> FODataBinder::locatedBinder(std::function<M*(Record&)> locate,
                                                          const QString& fieldName, int16_t textLimit) {
    std::shared_ptr<FODataBinder> b = typedBinder<M>(fieldName, textLimit, typeid(Record));
    b->locator_ = [locate = std::move(locate)](void* record) -> void* {
        return locate ? locate(*static_cast<Record*>(record)) : nullptr;
    };
    return b;
}

template <class Record, class Crit>
std::shared_ptr<FODataBinder> FODataBinder::criterionBinder(Crit Record::*member, const QString& fieldName,
                                                            FormDataRef base) {
    using Kind = decltype(std::declval<Crit&>().crit);
    std::shared_ptr<FODataBinder> b = typedBinder<Kind>(fieldName, 0, typeid(Record));
    b->locator_ = [member](void* record) -> void* { return &(static_cast<Record*>(record)->*member).crit; };
    b->criterionLocator_ = [member](void* record) -> void* {
        return &(static_cast<Record*>(record)->*member);
    };
    b->data_ = base;
    return b;
}

template <class M>
std::shared_ptr<FODataBinder> FODataBinder::sourceLineBinder(M TargetFields::*member,
                                                             const QString& fieldName, int16_t textLimit) {
    std::shared_ptr<FODataBinder> b = typedBinder<M>(fieldName, textLimit, typeid(TransType));
    b->sourceLine_ = true;
    b->locator_ = [member](void* record) -> void* {
        auto* trans = static_cast<TransType*>(record);
        if (trans->lastTarg < 0 || trans->targs.empty())
            return nullptr;
        TargetFields& line = trans->targs.front();
        return &(line.*member);
    };
    return b;
}

template <class M>
std::shared_ptr<FODataBinder> FODataBinder::lineBinder(M TargetFields::*member, const QString& fieldName,
                                                       int16_t textLimit,
                                                       std::function<int16_t()> lineIndex) {
    std::shared_ptr<FODataBinder> b = typedBinder<M>(fieldName, textLimit, typeid(TransType));
    b->locator_ = [member, lineIndex = std::move(lineIndex)](void* record) -> void* {
        auto* trans = static_cast<TransType*>(record);
        const int16_t i = lineIndex ? lineIndex() : int16_t(0);
        if (i < 0 || i > trans->lastTarg || size_t(i) >= trans->targs.size())
            return nullptr;
        TargetFields& line = trans->targs[size_t(i)];
        return &(line.*member);
    };
    return b;
}

