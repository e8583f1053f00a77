/*
 * Turns error values into the texts a response shows, and store errors into error values. The
 * message lookup goes from an error's code to a row of one table, and the row says which of the
 * error's two details fill its placeholders. The mapping from store errors picks a code and
 * supplies just the detail that this code's row prints, so the two halves have to change together.
 */
#include "sdk/TFXMLError.h"

#include "core/base/MultiUserErrors.h"
#include "sdk/TFXMLValues.h"
#include "store/Object.h"
#include "store/StoreValues.h"

#include <array>

namespace {

// Which details a text takes, in placeholder order: ValueName puts the value in %1 and the field
// name in %2, NameValue the other way round.
enum class Details { None, Value, ValueName, Name, NameValue };

struct Message {
    long code;
    const char* text;
    Details details;
};

// Searched from the top by code, so the first row with a code wins. The highest placeholder in a
// text must agree with its Details: a text with %2 under Details::Value would print the "%2"
// itself.
constexpr std::array kMessages{
    Message{0, "Status OK", Details::None},
    Message{531, "The field %1 is not supported by this implementation.", Details::Name},
    Message{1000, "There has been an internal error when processing the request.", Details::None},
    Message{1010, "System not available", Details::None},
    Message{1030, "The given object ID %1 in the field %2 is invalid", Details::ValueName},
    Message{3000, "The given object ID %1 in the field %2 is invalid", Details::ValueName},
    Message{3010, "There was an error when converting the boolean value %1 in the field %2",
            Details::ValueName},
    Message{3020, "There was an error when converting the date value %1 in the field %2", Details::ValueName},
    Message{3035, "There was an error when converting the time interval %1 in the field %2",
            Details::ValueName},
    Message{3040, "There was an error when converting the amount %1 in the field %2", Details::ValueName},
    Message{3045, "There was an error when converting the price %1 in the field %2", Details::ValueName},
    Message{3050, "There was an error when converting the percentage %1 in the field %2", Details::ValueName},
    Message{3060, "There was an error when converting the quantity %1 in the field %2", Details::ValueName},
    Message{3080, "The string %1 is invalid", Details::Value},
    Message{3085, "There was an error when converting the number %1 in the field %2", Details::ValueName},
    Message{3090, "There was an error when storing %1 in the %2", Details::ValueName},
    Message{3100, "The name %1 of the list element is already in use.", Details::Value},
    Message{3110, "The enumerated value %1 in the field %2 is unknown.", Details::ValueName},
    Message{3120, "Object %1 specified in the request cannot be found.", Details::Value},
    Message{3130, "There is an invalid reference to a parent %1 in the objectName list.", Details::Value},
    Message{3140, "There is an invalid reference to Tallyfold fieldName %1 in the objectName.",
            Details::Value},
    Message{3150, "There is a missing element %1", Details::Name},
    Message{3160, "Cannot delete the object specified by the id = %1", Details::Value},
    Message{3162, "This operation is not allowed in multi-user mode.", Details::None},
    Message{3175, "There was an error adding, modifying or deleting %1 because it is already in use.",
            Details::Value},
    Message{3176, "The related %1 transaction object %2 is already in use.", Details::NameValue},
    Message{3200, "The provided edit sequence %1 is out-of-date", Details::Value},
    Message{3210, "The %1 field has an invalid value %2", Details::NameValue},
    Message{3231, "The request has not been processed.", Details::None},
};

// Only an absent detail becomes "(null)"; one that is present but empty prints as nothing.
QString orNull(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("(null)");
}

} // namespace

TFXMLError TFXMLError::make(long code, std::optional<QString> fieldName, std::optional<QString> fieldValue) {
    TFXMLError error;
    error.code = code;
    error.fieldName = std::move(fieldName);
    error.fieldValue = std::move(fieldValue);
    return error;
}

// Only the description is set. Domain and code keep their defaults, so tfxmlErrorMessage, which
// does not read the description, gives the text of code 1000 for it.
TFXMLError TFXMLError::failure(const QString& description) {
    TFXMLError error;
    error.description = description;
    return error;
}

// For example, code 3110 with field name "AccountType" and value "Foo" gives "The enumerated value
// Foo in the field AccountType is unknown."
QString tfxmlErrorMessage(const TFXMLError& error) {
    // A code of another domain has its own meaning, so it must not be looked up in this table.
    if (!error.isTFXML())
        return QStringLiteral("An Unknown error occurred");
    for (const Message& m : kMessages) {
        if (m.code != error.code)
            continue;
        // Placeholders are filled in one pass so that a detail holding "%1" is never filled again.
        const QString text = QString::fromLatin1(m.text);
        switch (m.details) {
        case Details::None:
            return text;
        case Details::Value:
            return text.arg(orNull(error.fieldValue));
        case Details::Name:
            return text.arg(orNull(error.fieldName));
        case Details::ValueName:
            return text.arg(orNull(error.fieldValue), orNull(error.fieldName));
        case Details::NameValue:
            return text.arg(orNull(error.fieldName), orNull(error.fieldValue));
        }
    }
    // Reached by a code without a row: 9999 gives "Error 9999 occurred".
    return QStringLiteral("Error %1 occurred").arg(error.code);
}

TFXMLError mappedTFXMLError(const store::Error& error) {
    if (error.domain != VeravorAvidaMultiUserErrorDomain)
        return TFXMLError::make(kTFXMLInternalError);
    // Without an object in the user info this is null, which valueOf and the in-use case below
    // both test for.
    const store::ObjectPtr object =
        error.userInfo.value(store::kValidationObjectKey).value<store::ObjectPtr>();
    // An object that lacks the property gives no detail instead of an empty one, so the message
    // shows "(null)".
    const auto valueOf = [&](const char* key) -> std::optional<QString> {
        if (!object || !object->hasProperty(QString::fromLatin1(key)))
            return std::nullopt;
        return object->value(QString::fromLatin1(key)).toString();
    };
    switch (error.code) {
    case 2: // name in use
    case 3: // employee initials in use
        // The text of 3100 prints only the value, so no field name is passed.
        return TFXMLError::make(kTFXMLNameInUse, std::nullopt, valueOf("name"));
    case 13: // account number in use
        return TFXMLError::make(kTFXMLNameInUse, std::nullopt, valueOf("number"));
    case 4: // in use, cannot be deleted
    case 5:
        // The entry is named by its list ID, the form in which requests refer to entries.
        return TFXMLError::make(kTFXMLInUse, std::nullopt,
                                object ? std::optional<QString>(tfxml::listID(object->objectId()))
                                       : std::nullopt);
    default:
        return TFXMLError::make(kTFXMLStaleEditSequence);
    }
}
