// Table sine and cosine: 5000 steps over a full turn, for callers that trade accuracy for
// speed. The tables are built on first use, so a lookup before initSinCosTables is safe.
#pragma once

namespace ruvo {

// Builds the two tables; later calls do nothing.
void initSinCosTables();
// Entry (trunc(angle * 5000 / 2pi) mod 5000), wrapped into the table for negative angles.
float fastCos(float angle);
float fastSin(float angle);

} // namespace ruvo
