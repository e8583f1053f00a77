#pragma once

// Per-user values of company preferences. The company file holds the company's value of each per-user
// preference property; a user's own value, once set, lives in the user defaults under the property's
// name followed by "Key" (a dictionary from user UUID to value) and wins over the company's.

#include <QString>
#include <QVariant>

// True for the properties of the company preferences entity that each user may set for themselves.
bool PrefIsPerUserProperty(const QString& name);
// The current user's own value of the property, else the company's stored value.
QVariant PrefValueForPreferenceProperty(const QString& name, const QVariant& storedValue);
// Keeps the value as the current user's own; the company's value and other users' values stay. An
// invalid value removes the user's own value. False without a current user: nothing is kept, and the
// caller stores the value as the company's.
bool PrefSetValueForPreferenceProperty(const QString& name, const QVariant& value);
// The user-defaults key of a property's per-user values.
QString PrefOverrideKey(const QString& name);
