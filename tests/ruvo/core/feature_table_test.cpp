// The feature table: reading rows and cells, the column prefix rule, the marks, the automatic
// choice with its budgets and the texture-quality levels, the score, the stored codes, short
// tables and the sample "store/config.csv".
#include "core/feature_table.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ruvo::FeatureTable;

const char* const kHeader = "Feature type,CPU (200),RAM (300),GPU (500),CPU_WEIGHT,CPU_TIME,"
                            "RAM_WEIGHT,RAM_TIME,GPU_WEIGHT,GPU_TIME";

// One feature row: its name and its three costs.
struct Feature {
    std::string name;
    float cpu = 0, ram = 0, gpu = 0;
};

// 27 feature rows F1 to F27 (costs 0) with the given rows replaced, and five calibration points
// per resource: times 1000, 800, 600, 400, 200 in rows 1 to 5 with the budgets given.
struct TableText {
    std::vector<Feature> features;
    std::array<int, 5> cpuBudgets{1000, 1000, 1000, 1000, 1000};
    std::array<int, 5> ramBudgets{1000, 1000, 1000, 1000, 1000};
    std::array<int, 5> gpuBudgets{1000, 1000, 1000, 1000, 1000};

    TableText() {
        for (int i = 1; i <= 27; ++i)
            features.push_back({"F" + std::to_string(i)});
    }
    Feature& row(int i) { return features[i - 1]; }
    void allCosts(float cpu, float ram, float gpu) {
        for (Feature& f : features) {
            f.cpu = cpu;
            f.ram = ram;
            f.gpu = gpu;
        }
    }
    std::string text() const {
        static const int times[5] = {1000, 800, 600, 400, 200};
        std::string out = std::string(kHeader) + "\n";
        for (std::size_t i = 0; i < features.size(); ++i) {
            const Feature& f = features[i];
            out += f.name + "," + number(f.cpu) + "," + number(f.ram) + "," + number(f.gpu);
            if (i < 5)
                out += "," + std::to_string(cpuBudgets[i]) + "," + std::to_string(times[i]) + "," +
                       std::to_string(ramBudgets[i]) + "," + std::to_string(times[i]) + "," +
                       std::to_string(gpuBudgets[i]) + "," + std::to_string(times[i]);
            out += "\n";
        }
        return out;
    }
    static std::string number(float v) {
        std::string s = std::to_string(v);
        return s.substr(0, s.find_last_not_of('0') + 1);
    }
};

// The newest mark of each feature row 1 to 27.
std::vector<std::string> marks(const FeatureTable& table) {
    std::vector<std::string> out;
    for (int row = 1; row <= 27; ++row)
        out.push_back(table.getCell(0, row));
    return out;
}

std::vector<std::string> disabledInOrder(const std::string& log) {
    std::vector<std::string> names;
    static const std::regex line("Disable feature: ([^<]*) witch score: ([A-Z_0-9]+)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
         ++it)
        names.push_back((*it)[1].str() + "/" + (*it)[2].str());
    return names;
}

std::array<std::int8_t, 28> flags(const FeatureTable& table) {
    std::array<std::int8_t, 28> out{};
    table.getQualityFlags(out.data());
    return out;
}

TEST(FeatureTableText, RowsAndCellsSplitLikeLineReads) {
    FeatureTable table;
    table.loadFromText("a,b,\n\n,c,,d\nlast\r\n");
    ASSERT_EQ(table.getRowCount(), 4u);
    EXPECT_EQ(table.getCell(1, 0), "b");
    EXPECT_EQ(table.getCell(2, 0), ""); // a trailing "," adds no cell
    EXPECT_EQ(table.getCell(0, 1), ""); // an empty line is a row without cells
    EXPECT_EQ(table.getCell(0, 2), "");
    EXPECT_EQ(table.getCell(3, 2), "d");
    EXPECT_EQ(table.getCell(0, 3), "last\r"); // the carriage return stays in the cell
    EXPECT_EQ(table.getCell(-1, 0), "");
    EXPECT_EQ(table.getCell(0, 9), "");

    table.loadFromText("no line feed");
    EXPECT_EQ(table.getRowCount(), 1u);
    table.loadFromText("");
    EXPECT_EQ(table.getRowCount(), 0u);
    EXPECT_EQ(table.findColumn("Feature type"), -1);
}

TEST(FeatureTableColumns, HeaderCellIsAPrefixWithoutBlanksOrCase) {
    FeatureTable table;
    table.loadFromText("Feature type, cpu(200) ,RAM,Gpu (500)\r\nSHADER,1,2,3\r\n");
    EXPECT_EQ(table.findColumn("Feature type"), 0);
    EXPECT_EQ(table.findColumn("FEATURETYPE"), 0);
    EXPECT_EQ(table.findColumn("CPU (200)"), 1);
    EXPECT_EQ(table.findColumn("RAM (300)"), 2); // "RAM" is a prefix
    EXPECT_EQ(table.findColumn("GPU (500)"), 3); // the carriage return is a blank
    EXPECT_EQ(table.findColumn("CPU"), -1);      // a cell longer than the name is no prefix
    EXPECT_EQ(table.findColumn("metha"), -1);
    EXPECT_EQ(table.findRow(0, "SHADER"), 1);
    EXPECT_EQ(table.findRow(0, "shader"), -1); // rows match exactly
    EXPECT_EQ(table.findRow(-1, "SHADER"), -1);
}

TEST(FeatureTableColumns, AnEmptyHeaderCellMatchesEveryName) {
    FeatureTable table;
    table.loadFromText(",Feature type,metha\nSHADER,SHADER,X\n");
    EXPECT_EQ(table.findColumn("Feature type"), 0);
    EXPECT_EQ(table.findColumn("metha"), 0);
    EXPECT_EQ(table.findColumn("anything"), 0);
    // The feature and its mark are both read from that column.
    EXPECT_FALSE(table.isEnabled("SHADER"));
    EXPECT_TRUE(table.isEnabled("PLANET_TREE"));
}

TEST(FeatureTableMarks, FileMarksDecideAndMissingOnesAreOn) {
    FeatureTable table;
    table.loadFromText("Feature type,metha\nA,X\nB,x\nC,\nD,-\nE,2\nTEXTURE_QUALITY,2\nG\n");
    struct Case {
        const char* name;
        bool on;
    } cases[] = {{"A", true},  {"B", true}, {"C", true}, {"D", false},
                 {"E", false}, {"G", true}, {"Z", true}, {"Feature type", false},
                 {"", true}};
    for (const Case& c : cases)
        EXPECT_EQ(table.isEnabled(c.name), c.on) << c.name;
    EXPECT_TRUE(table.isEnabled(nullptr));
    EXPECT_EQ(table.getTextureQuality(), 2);

    table.loadFromText("Feature type,metha\nTEXTURE_QUALITY,X\n");
    EXPECT_EQ(table.getTextureQuality(), 0);
    table.loadFromText("Feature type,metha\nSHADER,-\n");
    EXPECT_EQ(table.getTextureQuality(), -1); // no such row
    table.loadFromText("Feature type,CPU (200)\nSHADER,-\nTEXTURE_QUALITY,2\n");
    EXPECT_TRUE(table.isEnabled("SHADER")); // no mark column: every feature on
    EXPECT_EQ(table.getTextureQuality(), -1);
}

TEST(FeatureTableChoice, HighBudgetsTurnNothingOff) {
    FeatureTable table;
    TableText text;
    text.allCosts(10, 10, 10);
    table.loadFromText(text.text());
    testsupport::LogCapture log;
    table.AutoSelectQuality(0, 0, 0);
    std::vector<std::string> expected(27, "X");
    expected[4] = "-"; // rows 5 and 7 start off
    expected[6] = "-";
    EXPECT_EQ(marks(table), expected);
    EXPECT_EQ(table.getCell(0, 0), "metha");
    EXPECT_EQ(table.getQuality(), 100); // 25 features on
    EXPECT_TRUE(disabledInOrder(log.text()).empty());
    EXPECT_TRUE(log.contains("CPU (200): 1000  test:0.000000"));
    EXPECT_TRUE(log.contains("_qualityGraphic: 25"));
    EXPECT_TRUE(log.contains("F5: -"));
    EXPECT_TRUE(table.isEnabled("F1"));
    EXPECT_FALSE(table.isEnabled("F7"));
}

TEST(FeatureTableChoice, BudgetComesFromTheFastestTimeAboveTheMeasurement) {
    struct Case {
        float measurement;
        int budget;
    } cases[] = {
        {0, 50},   {199.5f, 50}, {200, 40}, // equal to a time is not below it
        {500, 30}, {999, 10},    {1000, 0}, {5000, 0}, {-1, 50},
    };
    for (const Case& c : cases) {
        FeatureTable table;
        TableText text;
        text.gpuBudgets = {10, 20, 30, 40, 50};
        table.loadFromText(text.text());
        testsupport::LogCapture log;
        table.AutoSelectQuality(0, 0, c.measurement);
        char line[96];
        std::snprintf(line, sizeof line, "GPU (500): %d  test:%f", c.budget,
                      static_cast<double>(c.measurement));
        EXPECT_TRUE(log.contains(line)) << c.measurement << "\n" << log.text();
    }
}

TEST(FeatureTableChoice, FeaturesGoByCostPerLevelUntilTheSumFits) {
    FeatureTable table;
    TableText text;
    text.row(2) = {"A", 0, 0, 30};
    text.row(3) = {"TEXTURE_QUALITY", 0, 0, 40};
    text.row(6) = {"B", 0, 0, 15};
    text.row(8) = {"C", 0, 0, 5};
    text.gpuBudgets = {6, 6, 6, 6, 6};
    table.loadFromText(text.text());
    testsupport::LogCapture log;
    table.AutoSelectQuality(0, 0, 0);
    // 40 / 1, then 30, then 40 / 2, then 15, then 40 / 3: the sum 5 + 40 fits 6 no more, but
    // level 3 scores nothing; C (5) goes last.
    const std::vector<std::string> expected = {"GPU (500)/TEXTURE_QUALITY", "GPU (500)/A",
                                               "GPU (500)/TEXTURE_QUALITY", "GPU (500)/B",
                                               "GPU (500)/TEXTURE_QUALITY", "GPU (500)/C"};
    EXPECT_EQ(disabledInOrder(log.text()), expected);
    EXPECT_EQ(table.getCell(0, 3), "3");
    EXPECT_EQ(table.getTextureQuality(), 3);
    EXPECT_EQ(flags(table)[2], 3);
    EXPECT_FALSE(table.isEnabled("TEXTURE_QUALITY"));
    EXPECT_FALSE(table.isEnabled("A"));
    EXPECT_FALSE(table.isEnabled("C"));
    EXPECT_TRUE(table.isEnabled("F1"));
}

TEST(FeatureTableChoice, OnEqualScoresTheFirstRowGoes) {
    FeatureTable table;
    TableText text;
    // At level 1 the texture quality scores 10 (20 / 2), as B and C do: the first row of the
    // three goes, then B; the sum 30 then fits and C stays on.
    text.row(4) = {"TEXTURE_QUALITY", 0, 0, 20};
    text.row(9) = {"B", 0, 0, 10};
    text.row(12) = {"C", 0, 0, 10};
    text.gpuBudgets = {30, 30, 30, 30, 30};
    table.loadFromText(text.text());
    testsupport::LogCapture log;
    table.AutoSelectQuality(0, 0, 0);
    const std::vector<std::string> expected = {"GPU (500)/TEXTURE_QUALITY",
                                               "GPU (500)/TEXTURE_QUALITY", "GPU (500)/B"};
    EXPECT_EQ(disabledInOrder(log.text()), expected);
    EXPECT_EQ(table.getTextureQuality(), 2);
    EXPECT_FALSE(table.isEnabled("B"));
    EXPECT_TRUE(table.isEnabled("C"));
}

TEST(FeatureTableChoice, TextureQualityStopsAtLevelThree) {
    FeatureTable table;
    TableText text;
    text.row(1) = {"TEXTURE_QUALITY", 0, 0, 10};
    text.gpuBudgets = {0, 0, 0, 0, 0};
    table.loadFromText(text.text());
    testsupport::LogCapture log;
    table.AutoSelectQuality(0, 0, 0);
    // Still above the budget, but nothing scores once the level is 3: the loop ends anyway.
    EXPECT_EQ(disabledInOrder(log.text()),
              std::vector<std::string>(3, "GPU (500)/TEXTURE_QUALITY"));
    EXPECT_EQ(table.getTextureQuality(), 3);
    // A second choice starts from the stored codes and chooses it no more.
    testsupport::LogCapture again;
    table.AutoSelectQuality(0, 0, 0);
    EXPECT_TRUE(disabledInOrder(again.text()).empty());
    EXPECT_EQ(table.getTextureQuality(), 3);
}

TEST(FeatureTableChoice, BudgetZeroTurnsEverythingOff) {
    FeatureTable table;
    TableText text;
    text.allCosts(1, 0, 0);
    text.row(1).name = "TEXTURE_QUALITY";
    table.loadFromText(text.text());
    testsupport::LogCapture log;
    table.AutoSelectQuality(1000, 0, 0); // not below any CPU time
    EXPECT_TRUE(log.contains("CPU (200): 0  test:1000.000000"));
    // 24 rows off and the texture level raised three times; rows 5 and 7 were off already.
    EXPECT_EQ(disabledInOrder(log.text()).size(), 27u);
    std::vector<std::string> expected(27, "-");
    expected[0] = "3";
    EXPECT_EQ(marks(table), expected);
    EXPECT_EQ(table.getQuality(), 0);
}

TEST(FeatureTableChoice, TwentyNineStepsPerResourceOverRowsOneToTwentySeven) {
    FeatureTable table;
    TableText text;
    for (int i = 0; i < 20; ++i) // rows after 27 take no part
        text.features.push_back({"G" + std::to_string(i)});
    text.allCosts(1, 0, 0);
    text.row(1).name = "TEXTURE_QUALITY";
    table.loadFromText(text.text());
    std::array<std::int8_t, 28> allOn;
    allOn.fill(-1);
    table.ApplyQuality(allOn.data());
    testsupport::LogCapture log;
    table.AutoSelectQuality(1000, 0, 0);
    // 26 rows off and three texture levels: exactly the 29 steps a resource may take.
    EXPECT_EQ(disabledInOrder(log.text()).size(), 29u);
    std::vector<std::string> expected(27, "-");
    expected[0] = "3";
    EXPECT_EQ(marks(table), expected);
    EXPECT_EQ(table.getCell(0, 28), "X"); // row 28 has a code, later rows none
    EXPECT_EQ(table.getCell(0, 29), "");
    EXPECT_TRUE(table.isEnabled("G5"));
}

TEST(FeatureTableScore, CountedFeaturesOnRoundToTens) {
    struct Case {
        int on;
        int score;
    } cases[] = {{25, 100}, {22, 90}, {21, 80}, {2, 10}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        FeatureTable table;
        table.loadFromText(TableText().text());
        std::array<std::int8_t, 28> codes;
        codes.fill(0);
        for (int i = 0; i < c.on; ++i)
            codes[i] = -1;
        testsupport::LogCapture log;
        table.ApplyQuality(codes.data());
        EXPECT_EQ(table.getQuality(), c.score) << c.on;
        EXPECT_TRUE(log.contains("_qualityGraphic: " + std::to_string(c.on)));
    }
}

TEST(FeatureTableScore, LowerRowsKeepTheirCodesAndAreNotCounted) {
    FeatureTable table;
    TableText text;
    text.row(5).name = "PLANET_TREE_LOWER";
    text.row(7).name = "PLANET_GRASS_LOWER";
    table.loadFromText(text.text());
    std::array<std::int8_t, 28> codes;
    codes.fill(-1);
    codes[4] = 9; // a code without a mark: another row would read back 0
    table.ApplyQuality(codes.data());
    EXPECT_EQ(flags(table)[4], 9);
    EXPECT_EQ(flags(table)[6], -1);
    EXPECT_TRUE(table.isEnabled("PLANET_TREE_LOWER")); // an empty mark is on
    EXPECT_EQ(table.getQuality(), 100);                // 25 counted, all on

    codes[10] = 9;
    table.ApplyQuality(codes.data());
    EXPECT_EQ(flags(table)[10], 0);
}

TEST(FeatureTableCodes, TwentyEightBytesRoundTripAndEachCallAddsAColumn) {
    FeatureTable table;
    table.loadFromText(TableText().text());
    const std::array<std::int8_t, 28> stored = {-1, 0,  1, 2,  3,  4, -1, 0, -1, 0,  -1, 0,  3, -1,
                                                -1, -1, 0, -1, -1, 2, -1, 0, 1,  -1, 4,  -1, 0, -1};
    // The profile keeps them as seven int32: the same bytes.
    std::int32_t profile[7];
    std::memcpy(profile, stored.data(), sizeof profile);
    std::array<std::int8_t, 28> back;
    std::memcpy(back.data(), profile, sizeof profile);
    table.ApplyQuality(back.data());
    EXPECT_EQ(flags(table), stored);
    EXPECT_EQ(table.getCell(0, 3), "1");
    EXPECT_EQ(table.getTextureQuality(), -1);

    std::array<std::int8_t, 28> allOn;
    allOn.fill(-1);
    table.ApplyQuality(allOn.data());
    EXPECT_EQ(table.getCell(0, 0), "metha");
    EXPECT_EQ(table.getCell(1, 0), "metha");
    EXPECT_EQ(table.getCell(1, 2), "-");
    EXPECT_TRUE(table.isEnabled("F2")); // the newest column is read
}

TEST(FeatureTableShort, MissingRowsAndCellsReadAsEmpty) {
    FeatureTable table;
    table.loadFromText("Feature type,CPU (200),GPU (500),CPU_WEIGHT,CPU_TIME\n"
                       "TEXTURE_QUALITY,5\nSHADER\n\nA,1,2,0,100\n");
    table.AutoSelectQuality(500, 0, 0);
    EXPECT_EQ(table.getRowCount(), 5u);
    EXPECT_EQ(table.getCell(0, 4), "-"); // A, after the texture level reached 3
    EXPECT_EQ(table.getTextureQuality(), 3);
    EXPECT_TRUE(table.isEnabled("SHADER"));
    EXPECT_EQ(flags(table)[26], 0); // a row that is not there reads as an empty mark

    FeatureTable empty;
    empty.AutoSelectQuality(0, 0, 0);
    empty.ApplyQuality(flags(table).data());
    EXPECT_EQ(empty.getRowCount(), 0u);
    EXPECT_TRUE(empty.isEnabled("SHADER"));
    EXPECT_EQ(empty.getTextureQuality(), -1);
}

class FeatureTableFile : public ::testing::Test {
protected:
    void TearDown() override { fs::current_path(previous); }
    fs::path previous = fs::current_path();
};

TEST_F(FeatureTableFile, TheSampleTableLoadsWithShadersOn) {
    fs::current_path(fs::path(__FILE__).parent_path() / "../../..");
    FeatureTable table;
    testsupport::LogCapture log;
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(log.count("class=\"warning\"") + log.count("class=\"error\""), 0) << log.text();
    EXPECT_EQ(table.getRowCount(), 28u);
    EXPECT_TRUE(table.isEnabled("SHADER"));
    EXPECT_EQ(table.getTextureQuality(), -1); // no marks until a choice is made
    for (const char* name : {"SHADER",
                             "TEXTURE_QUALITY",
                             "SCENE_BRIEF_TREE",
                             "SCENE_BRIEF_CLOUD",
                             "SCENE_BRIEF_GRASS",
                             "SCENE_BRIEF_WIND",
                             "GAME_PLAY_TREE",
                             "GAME_PLAY_GRASS",
                             "GAME_PLAY_EFFECT",
                             "GAME_PLAY_ANIMAL_DROP",
                             "GAME_PLAY_CLOUD",
                             "SCENE_MAP_CLOUD",
                             "PLANET_GRASS",
                             "PLANET_TREE",
                             "PLANET_STONE",
                             "PLANET_TREE_LOWER",
                             "PLANET_GRASS_LOWER",
                             "PLANET_ANIMATION_TREE",
                             "PLANET_ANIMATION_GRASS",
                             "PLANET_CLOUD"}) {
        const std::int32_t row = table.findRow(table.findColumn("Feature type"), name);
        EXPECT_GE(row, 1) << name;
        EXPECT_LE(row, 27) << name;
    }
    // The rows that start off are the two lower variants, which the score leaves out.
    EXPECT_EQ(table.getCell(0, 5), "PLANET_TREE_LOWER");
    EXPECT_EQ(table.getCell(0, 7), "PLANET_GRASS_LOWER");
    for (const char* column : {"CPU (200)", "RAM (300)", "GPU (500)", "CPU_WEIGHT", "CPU_TIME",
                               "RAM_WEIGHT", "RAM_TIME", "GPU_WEIGHT", "GPU_TIME"})
        EXPECT_GE(table.findColumn(column), 1) << column;

    // A fast machine keeps everything; a slow one keeps nothing.
    table.AutoSelectQuality(0, 0, 0);
    EXPECT_EQ(table.getQuality(), 100);
    EXPECT_EQ(table.getTextureQuality(), 0);
    EXPECT_FALSE(table.isEnabled("PLANET_TREE_LOWER"));
    table.Load();
    table.AutoSelectQuality(1e6f, 1e6f, 1e6f);
    EXPECT_EQ(table.getQuality(), 0);
    EXPECT_FALSE(table.isEnabled("SHADER"));
}

TEST_F(FeatureTableFile, AMissingTableLeavesEveryFeatureOn) {
    testsupport::TempFolder folder("features");
    fs::current_path(folder.path());
    FeatureTable table;
    table.loadFromText("Feature type,metha\nSHADER,-\n");
    EXPECT_FALSE(table.Load());
    EXPECT_EQ(table.getRowCount(), 0u);
    EXPECT_TRUE(table.isEnabled("SHADER"));
    EXPECT_EQ(table.getTextureQuality(), -1);
}

TEST_F(FeatureTableFile, AnOversizeTableIsRefused) {
    testsupport::TempFolder folder("features");
    fs::current_path(folder.path());
    fs::create_directory("store");
    testsupport::writeFile("store/config.csv", "Feature type,metha\nSHADER,-\n" +
                                                   std::string(FeatureTable::kMaxTableBytes, ','));
    FeatureTable table;
    testsupport::LogCapture log;
    EXPECT_FALSE(table.Load());
    EXPECT_TRUE(log.contains("FeatureTable::Load() Table 'store/config.csv' refused"));
    EXPECT_TRUE(table.isEnabled("SHADER"));
}

} // namespace
