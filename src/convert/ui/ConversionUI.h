#pragma once

// The conversion of older company files as the program offers it: the classifier and the legacy document
// behind the open paths, and the save panels the driver asks for.

namespace convert {

void InstallConversionUI();

} // namespace convert
