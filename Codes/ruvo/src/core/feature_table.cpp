// The feature table: reading "store/config.csv", the look-ups and the automatic choice.
#include "core/feature_table.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "graphics/renderer.h"
#include "resource/data.h"
#include "resource/resource_manager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace ruvo {

namespace {

// Holds a comma-separated feature table in memory and decides which features are on. Loading
// splits the text into rows of cells, and the look-ups find columns by header name and rows by
// feature name on each call. The automatic choice and the applying of saved codes both first write
// the codes into the table as a mark column, then read the marks back into the codes and the
// quality figure. A table has to be loaded before either, since the marks live in its rows.
const char* const kTablePath = "store/config.csv";
const char* const kMarkColumn = "metha";
const char* const kFeatureColumn = "Feature type";
const char* const kTextureQuality = "TEXTURE_QUALITY";
constexpr int kCalibrationRows = 5;
constexpr int kMaxDisabledPerResource = 29;
constexpr int kHighestTextureLevel = 3;
constexpr float kNoShaderPenalty = 3000.0f;

// getCell returns a reference, so its empty answer needs an object that outlives the call.
const std::string kEmpty;

// std::getline's pieces: a last piece without a delimiter counts, an empty rest gives none.
std::vector<std::string> splitPieces(std::string_view text, char delimiter) {
    // Empty pieces between delimiters are kept, so "a,,b" gives three cells and a blank line still
    // takes a row number. Column and row positions depend on this.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Without blanks, lower-cased: the form header names are compared in.
std::string looseForm(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (!std::isspace(c))
            out += static_cast<char>(std::tolower(c));
    return out;
}

// atoi's reading, kept within int32 (atoi itself is undefined beyond it).
std::int32_t readInt(const std::string& text) {
    // Text without leading digits reads as 0, so the marks "X", "-" and "" all give level 0.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

float readFloat(const std::string& text) {
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

// A decimal value cut to a whole number; what cannot be one (NaN, out of range) is clamped.
std::int32_t truncated(float value) {
    // NaN and out-of-range values are caught first because converting them to an integer is
    // undefined.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

std::string markText(std::int8_t code) {
    switch (code) {
    case -1:
        return "X";
    case 0:
        return "-";
    case 1:
    case 2:
    case 3:
    case 4:
        return std::to_string(code);
    default:
        return std::string(); // read as on by isEnabled
    }
}

bool isUncounted(const std::string& name) {
    return name == "PLANET_GRASS_LOWER" || name == "PLANET_TREE_LOWER";
}

// Without a renderer the answer is false, so no penalty is added.
bool rendererLacksShaders() {
    Renderer* renderer = DeviceManager::getInstance().getRenderer();
    return renderer && !renderer->hasShaderSupport();
}

} // namespace

FeatureTable& FeatureTable::getInstance() {
    static FeatureTable* instance = new FeatureTable();
    return *instance;
}

// Codes start at -1, the code for "X". codes[i] belongs to table row i + 1, as row 0 is the
// header.
FeatureTable::FeatureTable() {
    std::fill(std::begin(codes), std::end(codes), std::int8_t(-1));
    codes[4] = 0; // rows 5 and 7 start off
    codes[6] = 0;
}

// The old rows and quality are dropped before the read, so a failed load leaves an empty table.
// The codes are left alone. A valid but empty resource counts as loaded.
bool FeatureTable::Load() {
    quality = 0;
    rows.clear();
    ResourceData* resource = ContentManager::getInstance().FindResource(kTablePath);
    bool loaded = false;
    if (resource->isValid()) {
        const std::int32_t size = resource->getSize();
        if (size > kMaxTableBytes) {
            Logger::getInstance().warning(
                "FeatureTable::Load() Table '%s' refused: %d bytes is too large\n", kTablePath,
                static_cast<int>(size));
        } else {
            const char* bytes = resource->data();
            loadFromText(bytes && size > 0 ? std::string(bytes, static_cast<std::size_t>(size))
                                           : std::string());
            loaded = true;
        }
    }
    // Reached on each path, including the refused table, so the resource is released exactly once.
    deleteResourceData(resource);
    return loaded;
}

void FeatureTable::loadFromText(const std::string& text) {
    rows.clear();
    for (const std::string& line : splitPieces(text, '\n'))
        rows.push_back(splitPieces(line, ','));
}

// Returns the first match, which lets a newly inserted mark column at the front win over an older
// one.
std::int32_t FeatureTable::findColumn(const std::string& name) const {
    if (rows.empty())
        return -1;
    const std::string wanted = looseForm(name);
    const std::vector<std::string>& header = rows[0];
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string cell = looseForm(header[i]);
        // The header cell has to be a prefix of the wanted name, not the reverse: a header "GPU"
        // answers to "GPU (500)". An empty header cell matches any name, so none may stand before
        // the wanted column.
        if (wanted.compare(0, cell.size(), cell) == 0)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Unlike the header search this compares the exact text, case and blanks included. The first of
// several equal rows wins, and a column of -1 from a failed findColumn gives -1.
std::int32_t FeatureTable::findRow(std::int32_t column, const std::string& text) const {
    if (column < 0)
        return -1;
    const auto at = static_cast<std::size_t>(column);
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (at < rows[row].size() && rows[row][at] == text)
            return static_cast<std::int32_t>(row);
    return -1;
}

// Out-of-range positions, including the -1 of a failed search, read as empty text, so callers can
// pass search results straight in. The reference lasts only until that row is resized or the rows
// are reloaded.
const std::string& FeatureTable::getCell(std::int32_t column, std::int32_t row) const {
    if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= rows.size())
        return kEmpty;
    const std::vector<std::string>& cells = rows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= cells.size())
        return kEmpty;
    return cells[static_cast<std::size_t>(column)];
}

void FeatureTable::setCell(std::int32_t column, std::int32_t row, const std::string& text) {
    if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= rows.size())
        return;
    std::vector<std::string>& cells = rows[static_cast<std::size_t>(row)];
    // Short rows are padded with empty cells up to the column. Missing rows are not created.
    if (static_cast<std::size_t>(column) >= cells.size())
        cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = text;
}

std::string FeatureTable::featureMark(const std::string& name) const {
    const std::int32_t column = findColumn(kMarkColumn);
    const std::int32_t row = findRow(findColumn(kFeatureColumn), name);
    if (column < 0 || row < 0)
        return std::string();
    return getCell(column, row);
}

// An unknown feature or an empty mark counts as on. A numeric mark such as "2" counts as off here,
// so the texture level has to be asked for through getTextureQuality.
bool FeatureTable::isEnabled(const char* name) const {
    const std::string mark = featureMark(name ? name : "");
    return mark == "X" || mark == "x" || mark.empty();
}

// Gives -1 when the column or the row is missing, and 0 for a mark of "X".
std::int32_t FeatureTable::getTextureQuality() const {
    const std::int32_t column = findColumn(kMarkColumn);
    const std::int32_t row = findRow(findColumn(kFeatureColumn), kTextureQuality);
    if (column < 0 || row < 0)
        return -1;
    return readInt(getCell(column, row));
}

// A row counts at full cost unless its mark is exactly "-", whatever its level. Missing cells add
// 0.
float FeatureTable::sumResource(const std::string& column) const {
    const std::int32_t resource = findColumn(column);
    const std::int32_t marks = findColumn(kMarkColumn);
    float sum = 0.0f;
    for (std::int32_t row = 1; row <= kFeatureRows; ++row)
        if (getCell(marks, row) != "-")
            sum += readFloat(getCell(resource, row));
    return sum;
}

// Picks the row with the highest score, which is its cost divided by level + 1, and takes it one
// step down. A texture row costing 90 scores 90 at "X", 45 at level 1, 30 at level 2 and 0 at
// level 3, when it can no longer be picked.
void FeatureTable::DisableCheapestFeature(const std::string& column) {
    const std::int32_t resource = findColumn(column);
    const std::int32_t marks = findColumn(kMarkColumn);
    std::int32_t winner = -1;
    std::int32_t winnerLevel = 0;
    float best = 0.0f;
    for (std::int32_t row = 1; row <= kFeatureRows; ++row) {
        const std::string& mark = getCell(marks, row);
        if (!mark.empty() && mark[0] == '-')
            continue;
        const std::int32_t level = readInt(mark);
        const float cost = readFloat(getCell(resource, row));
        // A level that reads as -1 (" -1") would divide by zero: it scores nothing.
        float score = 0.0f;
        if (level < kHighestTextureLevel && level != -1)
            score = cost / static_cast<float>(level + 1);
        // The strict comparison gives ties to the earlier row and means a row without cost is
        // never chosen.
        if (score > best) {
            best = score;
            winner = row;
            winnerLevel = level;
        }
    }
    if (winner < 0)
        return;
    const std::string& name = getCell(findColumn(kFeatureColumn), winner);
    // Texture quality moves up one level, "X" becoming "1", while other features are switched off
    // outright.
    if (name == kTextureQuality)
        setCell(marks, winner, std::to_string(std::min(winnerLevel + 1, kHighestTextureLevel)));
    else
        setCell(marks, winner, "-");
    Logger::getInstance().warning("Disable feature: %s witch score: %s", column.c_str(),
                                  name.c_str());
}

// Each call inserts a further column at the front, so column numbers found earlier are stale
// afterwards and must be looked up again. Rows past kCodeCount get an empty mark to keep their
// cells aligned with the header.
void FeatureTable::writeMarks() {
    for (std::size_t row = 0; row < rows.size(); ++row) {
        std::vector<std::string>& cells = rows[row];
        std::string mark;
        if (row == 0)
            mark = kMarkColumn;
        else if (row <= static_cast<std::size_t>(kCodeCount))
            mark = markText(codes[row - 1]);
        cells.insert(cells.begin(), mark);
    }
}

void FeatureTable::readMarks() {
    Logger& log = Logger::getInstance();
    const std::int32_t marks = findColumn(kMarkColumn);
    const std::int32_t features = findColumn(kFeatureColumn);
    std::int32_t count = 0;
    for (std::int32_t row = 1; row <= kFeatureRows; ++row) {
        const std::string& name = getCell(features, row);
        const std::string& mark = getCell(marks, row);
        log.warning("%s: %s\n", name.c_str(), mark.c_str());
        // These rows keep their previous code whatever their mark says, and do not add to the
        // count.
        if (isUncounted(name))
            continue;
        std::int8_t& code = codes[row - 1];
        if (mark == "X") {
            code = -1;
            ++count;
        } else if (mark == "-") {
            code = 0;
        } else {
            code = static_cast<std::int8_t>(readInt(mark));
        }
    }
    log.warning("_qualityGraphic: %d", static_cast<int>(count));
    // Each "X" is worth 4 points, and the sum is rounded to the nearest ten: 23 marks give 92,
    // then 90; 24 give 96, then 100. Numeric marks add nothing.
    const std::int32_t score = count * 400 / 100;
    quality = (score + 5) / 10 * 10;
}

// The measurements are times, so larger means slower. The choice starts from the current codes and
// only takes features down, so one that is already off stays off.
void FeatureTable::AutoSelectQuality(float cpu, float ram, float gpu) {
    // Has to come before any column search below, because it shifts the columns.
    writeMarks();
    if (rendererLacksShaders())
        gpu += kNoShaderPenalty;

    struct Resource {
        const char* column;
        const char* weights;
        const char* times;
        float measurement;
        std::int32_t budget;
    };
    Resource resources[] = {
        {"CPU (200)", "CPU_WEIGHT", "CPU_TIME", cpu, 0},
        {"RAM (300)", "RAM_WEIGHT", "RAM_TIME", ram, 0},
        {"GPU (500)", "GPU_WEIGHT", "GPU_TIME", gpu, 0},
    };
    Logger& log = Logger::getInstance();
    for (Resource& r : resources) {
        const std::int32_t weights = findColumn(r.weights);
        const std::int32_t times = findColumn(r.times);
        // The fastest calibration point is the last row: search from it back.
        for (std::int32_t row = kCalibrationRows; row >= 1; --row) {
            const std::int32_t time = truncated(readFloat(getCell(times, row)));
            // With times 1000, 800, 600, 400, 200 in rows 1 to 5 and a measurement of 500, row 3
            // is the first slower point and its weight becomes the budget. A measurement slower
            // than all five leaves the budget at 0.
            if (static_cast<float>(time) > r.measurement) {
                r.budget = truncated(readFloat(getCell(weights, row)));
                break;
            }
        }
        log.warning("%s: %d  test:%f\n", r.column, static_cast<int>(r.budget),
                    static_cast<double>(r.measurement));
    }
    // Resources are handled in turn on the same marks, so a feature dropped for the CPU no longer
    // weighs on RAM or GPU. The cap ends the loop when further steps cannot bring the sum within
    // budget.
    for (const Resource& r : resources)
        for (int turnedOff = 0; turnedOff < kMaxDisabledPerResource &&
                                sumResource(r.column) > static_cast<float>(r.budget);
             ++turnedOff)
            DisableCheapestFeature(r.column);
    readMarks();
}

// The caller's array must hold kCodeCount entries, since the parameter is only a pointer.
void FeatureTable::getQualityFlags(std::int8_t out[kCodeCount]) const {
    std::memcpy(out, codes, sizeof codes);
}

// The codes go through the marks and back so that table, codes and quality agree. Codes -1 to 4
// survive the trip in counted rows. With no table loaded the marks read as empty, and the codes of
// the feature rows become 0.
void FeatureTable::ApplyQuality(const std::int8_t in[kCodeCount]) {
    std::memcpy(codes, in, sizeof codes);
    writeMarks();
    readMarks();
}

} // namespace ruvo
