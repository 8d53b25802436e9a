#include "picture.h"

#include "digit_font.h"

namespace {

constexpr Rgb kBlue{40, 90, 200};
constexpr Rgb kRed{205, 45, 45};
constexpr Rgb kYellow{245, 205, 50};
constexpr Rgb kGreen{50, 155, 80};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// The label colours stay clear of pure black: black must mark the gap square alone.
constexpr Rgb kLabelBackground{248, 248, 242};
constexpr Rgb kLabelBorder{90, 90, 100};
constexpr Rgb kLabelText{20, 28, 64};

constexpr int kLabelWidth = 32;
constexpr int kLabelHeight = 22;
constexpr int kDigitScale = 2;

// Both white bands cross the red rows 2 and 3 over the whole width and stay clear of the labels.
constexpr int kWaveCentreY = 240;
constexpr int kWaveAmplitude = 28;
constexpr int kWavePeriod = 300;
constexpr int kWaveHalfThickness = 9;
constexpr int kStraightBandTop = 326;
constexpr int kStraightBandHeight = 16;

// The wave is sampled on a grid of quarter pixels so its edges can be smoothed by coverage.
constexpr int kSubsamples = 4;

// Vertical offset of the wave's centre line at quarter-pixel column `xq`, in quarter pixels.
// Each half period is a parabola, which looks like a sine but needs only integer arithmetic,
// so every compiler and machine produces the same bytes.
int wave_offset(int xq) {
    const int period = kWavePeriod * kSubsamples;
    const int half = period / 2;
    const int amplitude = kWaveAmplitude * kSubsamples;
    const int t = xq % period;
    if (t < half) {
        return 4 * amplitude * t * (half - t) / (half * half);
    }
    return -4 * amplitude * (t - half) * (period - t) / (half * half);
}

Rgb blend(Rgb from, Rgb to, int weight, int total) {
    const auto mix = [&](int a, int b) {
        return static_cast<std::uint8_t>((a * (total - weight) + b * weight + total / 2) / total);
    };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

void paint_wavy_band(RgbImage& image) {
    const int top = kWaveCentreY - kWaveAmplitude - kWaveHalfThickness - 1;
    const int bottom = kWaveCentreY + kWaveAmplitude + kWaveHalfThickness + 1;
    const int half_thickness = kWaveHalfThickness * kSubsamples;
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int covered = 0;
            for (int i = 0; i < kSubsamples; ++i) {
                const int xq = x * kSubsamples + i;
                const int centre = kWaveCentreY * kSubsamples + wave_offset(xq);
                for (int j = 0; j < kSubsamples; ++j) {
                    const int distance = y * kSubsamples + j - centre;
                    if (distance >= -half_thickness && distance < half_thickness) {
                        ++covered;
                    }
                }
            }
            image.at(x, y) = blend(image.at(x, y), kWhite, covered, kSubsamples * kSubsamples);
        }
    }
}

void paint_label(RgbImage& image, int column, int row, int number) {
    const int centre_x = column * kPictureSquare + kPictureSquare / 2;
    const int centre_y = row * kPictureSquare + kPictureSquare / 2;
    const int left = centre_x - kLabelWidth / 2;
    const int top = centre_y - kLabelHeight / 2;
    image.fill_rect(left, top, kLabelWidth, kLabelHeight, kLabelBorder);
    image.fill_rect(left + 1, top + 1, kLabelWidth - 2, kLabelHeight - 2, kLabelBackground);

    const int text_width = number_width(number, kDigitScale);
    const int text_height = kGlyphHeight * kDigitScale;
    draw_number(image, centre_x - text_width / 2, centre_y - text_height / 2, number, kDigitScale,
                kLabelText);
}

}  // namespace

RgbImage paint_picture() {
    RgbImage image(kPictureSize, kPictureSize, kRed);
    const int last = kPictureGrid - 1;

    image.fill_rect(0, 0, last * kPictureSquare, kPictureSquare, kBlue);
    paint_wavy_band(image);
    image.fill_rect(0, kStraightBandTop, kPictureSize, kStraightBandHeight, kWhite);
    image.fill_rect(0, 3 * kPictureSquare, kPictureSize, kPictureSquare, kYellow);
    image.fill_rect(0, last * kPictureSquare, kPictureSize, kPictureSquare, kGreen);
    image.fill_rect(last * kPictureSquare, last * kPictureSquare, kPictureSquare, kPictureSquare,
                    kBlack);

    for (int row = 0; row < kPictureGrid; ++row) {
        for (int column = 0; column < kPictureGrid; ++column) {
            const int number = row * kPictureGrid + column + 1;
            if (number < kPictureGrid * kPictureGrid) {
                paint_label(image, column, row, number);
            }
        }
    }
    return image;
}
