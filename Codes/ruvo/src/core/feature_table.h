// ruvo::FeatureTable: which optional graphics features the program uses. It reads the table
// "store/config.csv" (one row per feature with its CPU, RAM and GPU cost, and calibration columns
// mapping a hardware-test time to a cost budget) and keeps a computed "metha" column with one
// mark per feature: "X" on, "-" off, or a texture-quality level "1" to "4" (higher is coarser).
// From the three hardware-test times it turns off, per resource, the features that give the
// most relief for their quality until the summed cost fits the budget the time buys; the codes
// of the marks are what the front end stores in the profile and applies again.
//
// The file: rows end at a line feed, cells are split at ","; nothing is quoted or trimmed, so a
// carriage return stays in the last cell. Columns are found by the prefix rule of findColumn.
// A missing file leaves the table empty: every feature on, texture quality -1. A short table
// or a short row reads its missing cells as empty; a file above kMaxTableBytes is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ruvo {

class FeatureTable {
public:
    // One code per feature row 1 to 28; the marks, sums and scoring read rows 1 to 27.
    static constexpr int kCodeCount = 28;
    static constexpr int kFeatureRows = 27;
    // The real table is a few kilobytes; anything this large is not a feature table.
    static constexpr std::int32_t kMaxTableBytes = 1 << 20;

    // Created on first use; never destroyed.
    static FeatureTable& getInstance();

    // Tests and the fuzz target make tables of their own.
    FeatureTable();

    // Reads "store/config.csv" through the content manager; false when it is missing or
    // refused (the table is then empty). The quality score becomes 0.
    bool Load();
    // The rows of a table text, replacing what was there.
    void loadFromText(const std::string& text);

    // True for the marks "X", "x" and an empty one; a name or column not found counts as on.
    bool isEnabled(const char* name) const;
    // The level in the mark of "TEXTURE_QUALITY" ("X" reads as 0); -1 when the row or the
    // "metha" column is missing.
    std::int32_t getTextureQuality() const;

    // Chooses the marks from the hardware tests' mean milliseconds.
    void AutoSelectQuality(float cpu, float ram, float gpu);
    // The 28 codes, as the profile stores them (-1 on, 0 off, 1 to 4 a level).
    void getQualityFlags(std::int8_t out[kCodeCount]) const;
    // Takes stored codes back, writes them as marks and scores them.
    void ApplyQuality(const std::int8_t in[kCodeCount]);
    // The share of counted features on, in per cent rounded to tens.
    std::int32_t getQuality() const { return quality; }

    // The first header cell that, without blanks and case, is a prefix of name (an empty cell
    // matches every name); -1 when none.
    std::int32_t findColumn(const std::string& name) const;
    // The first row whose cell in column equals text exactly; -1 when none.
    std::int32_t findRow(std::int32_t column, const std::string& text) const;
    // Empty outside the table.
    const std::string& getCell(std::int32_t column, std::int32_t row) const;
    std::size_t getRowCount() const { return rows.size(); }

private:
    std::string featureMark(const std::string& name) const;
    void setCell(std::int32_t column, std::int32_t row, const std::string& text);
    float sumResource(const std::string& column) const;
    void DisableCheapestFeature(const std::string& column);
    // An empty first cell in every row, the header's named "metha", filled from the codes.
    void writeMarks();
    // The codes back from the newest marks, and the quality score.
    void readMarks();

    std::vector<std::vector<std::string>> rows; // row 0 is the header
    std::int32_t quality = 0;
    std::int8_t codes[kCodeCount];
};

} // namespace ruvo
