#pragma once
// The values a company file's rows hold, each held to what its attribute can hold: the damage may write
// inside a row's cell and leave every page's structure whole, where no check of the pages sees it.

#include <QString>

#include <functional>

namespace store {
class Model;
struct Error;
} // namespace store

namespace maintenance {

// Every row of the file at `path` read once on a connection of its own and held to the salvage's rules
// (numbers where the model has numbers, dates in range, text that is text). False where a row breaks them,
// with a damaged-file error in `found` that names the rows (all of them in its debug description); true
// where every value holds, the file could not be read (what the check of its pages says) or `stop` ended it.
bool storedValuesHold(const QString& path, const store::Model& model, const QString& configuration,
                      const std::function<bool()>& stop, store::Error* found);

} // namespace maintenance
