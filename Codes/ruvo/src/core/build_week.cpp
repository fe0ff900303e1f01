// The build-week computation.
#include "core/build_week.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace ruvo {

std::int32_t buildWeekFromDate(const char* date) {
    static const char* const months[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                           "jul", "aug", "sep", "oct", "nov", "dec"};
    // Eleven lengths are enough: only the months before the given one are summed, so December's is
    // never needed.
    static const int lengths[11] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
    if (!date || std::strlen(date) < 3)
        return 0;
    // A month name that matches none leaves 0, so it counts as January; upper and lower case are
    // equal.
    int month = 0;
    for (int m = 0; m < 12; ++m) {
        bool same = true;
        for (int i = 0; i < 3; ++i)
            same &= std::tolower(static_cast<unsigned char>(date[i])) == months[m][i];
        if (same) {
            month = m;
            break;
        }
    }
    int day = std::atoi(date + 3);
    const char* yearText = std::strlen(date) > 7 ? date + 7 : "";
    int year = std::atoi(yearText);
    int days = 0;
    for (int m = 0; m < month; ++m)
        days += lengths[m];
    // For "Apr  4 2014" this is 113 * 365.25 + 90 + 4 - 1 = 41366.25, cut to 41366; the step below
    // makes it 41367, and 855 / 7.0 returns week 122.
    int total = static_cast<int>((year - 1901) * 365.25 + days + day - 1);
    if (year != 1900 && month > 1)
        total += 1;
    return static_cast<std::int32_t>((total - 40512) / 7.0);
}

} // namespace ruvo

namespace {
std::atomic<std::int32_t> g_buildWeek{0};
std::atomic<bool> g_buildWeekKnown{false};
} // namespace

void computeBuildWeek() {
    // The week is stored before the flag, so a thread that sees the flag set reads the finished
    // number.
    g_buildWeek = ruvo::buildWeekFromDate(ruvo::kBuildDate);
    g_buildWeekKnown = true;
}

std::int32_t getBuildWeek() {
    if (!g_buildWeekKnown)
        computeBuildWeek();
    return g_buildWeek;
}
