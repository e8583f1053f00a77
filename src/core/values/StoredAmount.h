#pragma once

#include <QString>

#include "core/values/BalType.h"
#include "core/values/BalValue.h"

// The text form of amounts in string attributes of the company store.
//
// Typed text: sign, whole part, "." and fraction, then "$" for money or "#" for a quantity; a percent ends
// with "%" ("0.00$", "2.5#", "12.5%"); the empty string for an empty amount. The decimal point is always ".".
// Plain text (money and quantity fields of a known kind): no suffix, the fraction only when it is not zero.

// Typed amount text of an amount.
QString balTypeToCDString(const BalType* amount);
// Typed amount text of a value object; the empty string for none or an empty amount.
QString tfBalTypeToCDString(const TFBalType* amount);
// The amount of typed text as a value object; none, the empty string and "NULL" give empty money.
TFBalType cdStringToTFBalType(const QString& text);
// Reads typed amount text: the last character tells the kind ("$" money, "%" percent, else quantity);
// none, the empty string and "NULL" give empty money, and text that is no number an empty amount of its kind.
void cdStringToBalType(const QString& text, BalType* amount);
// The same from the text's UTF-8 bytes.
void cdBytesToBalType(QByteArrayView text, BalType* amount);

// Plain money text: "-" whenever the amount is negative, the units, and "." with two cent digits when the
// cents are not zero.
QString dollarTypeToCDString(const BalType* amount);
// Plain quantity text (money is turned into a quantity first): "." and five fraction digits when not zero.
QString quantityTypeToCDString(const BalType* amount);
// None, the empty string and "NULL" give empty money (an empty quantity); otherwise the leading number.
void cdStringToDollarType(const QString& text, BalType* amount);
void cdStringToQuantityType(const QString& text, BalType* amount);
