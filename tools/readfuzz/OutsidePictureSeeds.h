// Seeds of picture forms that reach the platform's metafile code and the
// imaging component, or that need a conversion of their own: metafiles as
// the platform records them, tiled and many-directory TIFFs (every seed loads:
// a chain that loops is one changed offset away), JPEG files of inks.
#pragma once
#include <string>
#include <vector>

namespace readfuzz {

std::vector<std::string> MetafileSeeds();
std::vector<std::string> TiffSeeds();
std::vector<std::string> InkJpegSeeds();

} // namespace readfuzz
