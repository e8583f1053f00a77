#pragma once

// The stored fields of a line that a reader of a transaction list reads, by their store keys. A narrow
// list whose readers all declare theirs fetches only their union with what its own search tests; a reader
// that declares nothing reads every field, so the list reads as it always did.

#include <QSet>
#include <QString>

#include <initializer_list>

class Target;

class LineFields {
public:
    LineFields() = default;
    LineFields(std::initializer_list<const char*> keys) { add(keys); }
    // Every field: the reader did not say which it reads.
    static LineFields every() {
        LineFields f;
        f.every_ = true;
        return f;
    }
    bool isEvery() const { return every_; }
    bool contains(const QString& key) const { return every_ || keys_.contains(key); }
    // Empty for every().
    const QSet<QString>& keys() const { return keys_; }
    LineFields& add(std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            keys_.insert(QString::fromLatin1(k));
        return *this;
    }
    LineFields& operator|=(const LineFields& other) {
        every_ = every_ || other.every_;
        keys_.unite(other.keys_);
        return *this;
    }

private:
    bool every_ = false;
    QSet<QString> keys_;
};

// Tests only: with 1 or 2, a list read by declared fields starts each line from odd values in every
// stored field (every flag set with 1, clear with 2), so that a reader of a field it did not declare
// changes what it makes. 0 (always in the program): fields not read keep a new line's defaults.
int& LineFieldsCheck();
// Tests only: the odd values of check 1 or 2 in every stored field of the line.
void PoisonLineFields(Target& line, int variant);
