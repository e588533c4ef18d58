#pragma once

namespace olbrix {

// The bar of a peak meter `width` wide at linear peak `level` (1.0 full scale).
struct MeterBarFill {
    double width;
    bool orange;
};

// Never wider than the track; orange strictly above 0.9, compared as 32-bit floats.
MeterBarFill meterBarFill(float level, double width);

} // namespace olbrix
