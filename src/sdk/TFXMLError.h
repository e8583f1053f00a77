#pragma once

// Errors of the developer interface: the codes a response's statusCode carries and their status messages.

#include <QString>

#include <optional>

inline constexpr char kTFXMLErrorDomain[] = "TFXMLErrorDomain";

enum TFXMLErrorCode : long {
    kTFXMLStatusOK = 0,
    kTFXMLFieldNotSupported = 531,
    kTFXMLInternalError = 1000,
    kTFXMLSystemNotAvailable = 1010,
    kTFXMLUnsupportedRequest = 1030,
    kTFXMLInvalidObjectID = 3000,
    kTFXMLBadBoolean = 3010,
    kTFXMLBadDate = 3020,
    kTFXMLBadTimeInterval = 3035,
    kTFXMLBadAmount = 3040,
    kTFXMLBadPrice = 3045,
    kTFXMLBadPercent = 3050,
    kTFXMLBadQuantity = 3060,
    kTFXMLBadString = 3080,
    kTFXMLBadNumber = 3085,
    kTFXMLStoreFailed = 3090,
    kTFXMLNameInUse = 3100,
    kTFXMLUnknownEnum = 3110,
    kTFXMLObjectNotFound = 3120,
    kTFXMLBadParentRef = 3130,
    kTFXMLBadFieldRef = 3140,
    kTFXMLMissingElement = 3150,
    kTFXMLCannotDelete = 3160,
    kTFXMLNotInMultiUser = 3162,
    kTFXMLInUse = 3175,
    kTFXMLRelatedInUse = 3176,
    kTFXMLStaleEditSequence = 3200,
    kTFXMLInvalidValue = 3210,
    kTFXMLNotProcessed = 3231,
};

struct TFXMLError {
    QString domain = QString::fromLatin1(kTFXMLErrorDomain);
    long code = kTFXMLInternalError;
    std::optional<QString> fieldName;
    std::optional<QString> fieldValue;
    // The description of a failure outside the requests (a request set that does not parse or validate).
    QString description;

    static TFXMLError make(long code, std::optional<QString> fieldName = std::nullopt,
                           std::optional<QString> fieldValue = std::nullopt);
    static TFXMLError failure(const QString& description);
    bool isTFXML() const { return domain == QLatin1String(kTFXMLErrorDomain); }
};

namespace store {
struct Error;
}

// A store error of a commit or save as the interface reports it: a name or number in use 3100, an entry
// in use 3175, another multi-user error 3200, anything else 1000.
TFXMLError mappedTFXMLError(const store::Error& error);

// The statusMessage of an error; an absent detail prints as "(null)".
QString tfxmlErrorMessage(const TFXMLError& error);
