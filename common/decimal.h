// Numbers in decimal ASCII: no leading zeros or blanks, a minus sign in
// front of a negative value.
#pragma once

#include <cstdint>

// Writes the digits into out (room for 21) and returns their count.
int formatDecimal(int64_t value, char* out);

// The number of characters formatDecimal writes for value.
int decimalWidth(int64_t value);
