// ruvo::FeatureTable: which optional graphics features the program uses. Until the table is
// read from "store/config.csv" every feature counts as on, as it does when that file is missing:
// the renderer loads it while it creates the device and asks it for "SHADER".
#pragma once

namespace ruvo {

class FeatureTable {
public:
    static FeatureTable& getInstance();

    bool Load();
    bool isEnabled(const char* name) const;
};

} // namespace ruvo
