// How readable one colour is on another: the relative luminance of an sRGB
// colour and the contrast ratio of two luminances, (lighter + 0.05) /
// (darker + 0.05), from 1 (the same) to 21 (black and white). Body text
// wants 4.5 or more.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vrltest {

// Relative luminance (0..1) of 0xRRGGBB.
inline double Luminance(uint32_t rgb) {
  auto channel = [](uint32_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

inline double ContrastOfLuminances(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Contrast ratio of two 0xRRGGBB colours.
inline double Contrast(uint32_t a, uint32_t b) { return ContrastOfLuminances(Luminance(a), Luminance(b)); }

}  // namespace vrltest
