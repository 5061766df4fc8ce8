// The sixteen colours of the PC text screen: the ANSI colour numbers in
// the PC's order, and the shades a PC screen shows them in.
#pragma once

#include <cstdint>

namespace console {

// ANSI colour number to the PC's colour number. The map swaps red and
// blue, yellow and cyan, so it is its own inverse: the PC's number to the
// ANSI one is the same table.
inline constexpr uint8_t ansiColourMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC's colours 0 to 15 (the high eight are the bright ones) as RGB.
inline constexpr const char* kPcColourRgb[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

}  // namespace console
