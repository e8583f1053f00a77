#pragma once

// The page setup a form template carries ("PrintSetupInfo", a keyed archive of a print information).
// Templates come with company files, so only a few keys are read, each checked for range: the paper's
// name and size, the orientation, the scaling and the four margins (all in points). Anything else in the
// archive is ignored; a value out of range leaves that part of the setup at its default.

#include "printing/PageFormat.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// The setup of the archive; none when it is no keyed archive of a dictionary or names no known key.
std::optional<PageFormat> ReadTemplatePrintSetup(const QByteArray& archive);
// The setup of the template of that number (its "PrintSetupInfo"); none without one.
std::optional<PageFormat> TemplatePrintSetup(int32_t templateRecNum);
