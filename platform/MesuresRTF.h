// Measures shared by the RTF reader and writer.
#pragma once

inline constexpr int ColonnesMax = 64; // cells in a table row
inline constexpr double TwipsParPoint = 20;
inline constexpr int TwipsParPixel = 15; // at 96 pixels per inch
