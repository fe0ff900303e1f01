// Random numbers over the system layer's 15-bit generator (win::rand, 0 to 32767), so stated
// ranges hold and a seed (win::srand) repeats a sequence. The formulas keep their rounding:
// callers rely on the exact ranges noted below.
#pragma once

#include <cstdint>

// lo when lo equals hi; otherwise trunc(rand() / q + lo) with q = 32767 / (hi - lo + 1) + 1
// (the division in double, q rounded to float). The lower bound comes first. It reaches hi
// only for ranges of up to 181 values: randomInt(0, 800) stays within 0 to 781.
std::int32_t randomInt(std::int32_t lo, std::int32_t hi);

// hi when the two are equal; otherwise rand() / (32767 / (hi - lo + 1) + 1) + lo in float.
// The upper bound comes first. For small ranges the value can pass hi: (10, 0) reaches about
// 10.99, (1000, 0) about 971.3.
float randomFloat(float hi, float lo);

// randomFloat(1000, 0) / 1000: 0 up to about 0.9713.
float randomUnit();
