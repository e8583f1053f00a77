#pragma once

// Which converter takes a file of each kind, filled at start-up by the converters' own areas. A kind
// without a converter cannot be converted yet.

#include "convert/conversion/FileConverter.h"

#include <functional>
#include <map>
#include <memory>

namespace convert {

using ConverterFactory =
    std::function<std::unique_ptr<TFFileConverter>(const QString& source, const QString& destination)>;

class ConverterRegistry {
public:
    static ConverterRegistry& shared();

    // Replaces the converter of the kind; an empty factory takes it away.
    void registerConverter(int kind, ConverterFactory factory);
    bool has(int kind) const;
    // A converter from source into destination; none when the kind has no converter.
    std::unique_ptr<TFFileConverter> make(int kind, const QString& source, const QString& destination) const;
    // Every registration, for tests that put their own in and the previous ones back.
    std::map<int, ConverterFactory> registrations() const { return m_factories; }
    void setRegistrations(std::map<int, ConverterFactory> factories) { m_factories = std::move(factories); }

private:
    std::map<int, ConverterFactory> m_factories;
};

} // namespace convert
