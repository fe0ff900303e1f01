// ruvo::FeatureTable: which optional graphics features the program uses. Until the table is
// read from "store/config.csv" every feature counts as on, as it does when that file is missing:
// the renderer loads it while it creates the device and asks it for "SHADER".
#pragma once

#include <cstdint>

namespace ruvo {

class FeatureTable {
public:
    static FeatureTable& getInstance();

    bool Load();
    bool isEnabled(const char* name) const;
    // The level of the row "TEXTURE_QUALITY" (a higher level is a lower quality); -1 when the
    // table has no such row.
    std::int32_t getTextureQuality() const;
    // The quality figure the developer overlay shows; 0 until the table is read.
    std::int32_t getQuality() const { return quality; }

private:
    std::int32_t quality = 0;
};

} // namespace ruvo
