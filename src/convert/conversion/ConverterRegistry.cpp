/*
 * Maps each file kind to the factory that builds its converter, in one registry shared by the
 * whole program.
 */
#include "convert/conversion/ConverterRegistry.h"

namespace convert {

ConverterRegistry& ConverterRegistry::shared() {
    static ConverterRegistry registry;
    return registry;
}

void ConverterRegistry::registerConverter(int kind, ConverterFactory factory) {
    // An empty factory is not stored here, or has() would answer true and make() would throw
    // std::bad_function_call.
    if (factory)
        m_factories[kind] = std::move(factory);
    else
        m_factories.erase(kind);
}

bool ConverterRegistry::has(int kind) const {
    return m_factories.count(kind) != 0;
}

std::unique_ptr<TFFileConverter> ConverterRegistry::make(int kind, const QString& source,
                                                         const QString& destination) const {
    auto it = m_factories.find(kind);
    return it == m_factories.end() ? nullptr : it->second(source, destination);
}

} // namespace convert
