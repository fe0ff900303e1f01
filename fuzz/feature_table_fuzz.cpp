// Fuzz target of the feature table reader: any bytes as "store/config.csv", then every
// operation that reads the table, the automatic choice and stored codes taken from the input.
#include "core/feature_table.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > std::size_t(ruvo::FeatureTable::kMaxTableBytes))
        return 0;
    ruvo::FeatureTable table;
    table.loadFromText(std::string(reinterpret_cast<const char*>(data), size));
    volatile bool on = table.isEnabled("SHADER") && table.isEnabled("TEXTURE_QUALITY");
    volatile std::int32_t level = table.getTextureQuality();
    table.AutoSelectQuality(0.0f, 250.0f, 1e9f);
    std::int8_t codes[ruvo::FeatureTable::kCodeCount] = {};
    std::memcpy(codes, data, size < sizeof codes ? size : sizeof codes);
    table.ApplyQuality(codes);
    table.getQualityFlags(codes);
    level = table.getTextureQuality() + table.getQuality();
    (void)on;
    (void)level;
    return 0;
}
