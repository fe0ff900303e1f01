// The build-week number written into profile headers, from the program's fixed build date.
#pragma once

#include <cstdint>

namespace ruvo {

// The build date as the compiler's __DATE__ would give it ("Mmm dd yyyy").
inline constexpr const char* kBuildDate = "Apr  4 2014";

// The week number for a date text in that form.
std::int32_t buildWeekFromDate(const char* date);

} // namespace ruvo

// Computes the build week of kBuildDate and keeps it.
void computeBuildWeek();
// The build week, computed on first use.
std::int32_t getBuildWeek();
