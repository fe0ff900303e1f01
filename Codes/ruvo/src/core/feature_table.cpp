// The feature table with no rows: every feature on.
#include "core/feature_table.h"

namespace ruvo {

FeatureTable& FeatureTable::getInstance() {
    static FeatureTable* instance = new FeatureTable();
    return *instance;
}

bool FeatureTable::Load() {
    return true;
}

bool FeatureTable::isEnabled(const char*) const {
    return true; // a feature the table does not hold counts as on
}

std::int32_t FeatureTable::getTextureQuality() const {
    return -1; // no table is read yet
}

} // namespace ruvo
