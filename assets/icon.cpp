#include "icon.h"

namespace {

// Strips from the top, matching the rows of the picture at 32 pixels.
constexpr int kBlueStripEnd = 6;
constexpr int kRedStripEnd = 19;
constexpr int kYellowStripEnd = 26;
// The top strip's red end and the transparent corner share the picture's last column.
constexpr int kLastColumnStart = 25;

constexpr int kWaveCentreY = 11;
constexpr int kStraightLineY = 16;
// One period of the wavy line, as offsets from its centre row.
constexpr int kWaveOffsets[] = {0, 1, 1, 2, 2, 2, 1, 1, 0, -1, -1, -2, -2, -2, -1, -1};
constexpr int kWavePeriod = sizeof(kWaveOffsets) / sizeof(kWaveOffsets[0]);

IconColour strip_colour(int x, int y) {
    if (y < kBlueStripEnd) {
        return x < kLastColumnStart ? IconColour::kBlue : IconColour::kRed;
    }
    if (y < kRedStripEnd) {
        const bool on_wave = y == kWaveCentreY + kWaveOffsets[x % kWavePeriod];
        return on_wave || y == kStraightLineY ? IconColour::kWhite : IconColour::kRed;
    }
    if (y < kYellowStripEnd) {
        return IconColour::kYellow;
    }
    return IconColour::kGreen;
}

}  // namespace

IconImage paint_icon() {
    IconImage icon;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const auto i = static_cast<std::size_t>(y * kIconSize + x);
            const bool gap = x >= kLastColumnStart && y >= kYellowStripEnd;
            icon.transparent[i] = gap;
            icon.colour[i] = gap ? IconColour::kBlack : strip_colour(x, y);
        }
    }
    return icon;
}
