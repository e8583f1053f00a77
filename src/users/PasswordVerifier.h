#pragma once

#include <QString>

// Salted, slow hashes of passwords, so that a company file never holds a password in the clear.
// The stored form is text: "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
class PasswordVerifier {
public:
    static constexpr int kDefaultIterations = 310000;
    static constexpr int kMinIterations = 1000;
    static constexpr int kMaxIterations = 10000000;

    // The stored form for this password with a fresh random salt; empty when it could not be made.
    static QString make(const QString& password, int iterations = kDefaultIterations);
    // True when the password matches the stored form. A malformed stored form matches nothing.
    static bool verify(const QString& password, const QString& stored);
    // True when the text has the stored form's shape and bounds.
    static bool isWellFormed(const QString& stored);
};
