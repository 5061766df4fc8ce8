// The slack behind a buffer that copies in 16-byte steps may read or write:
// one size for every buffer and record field that such copies touch.
#pragma once

#include <cstddef>

constexpr size_t kShortCopySlack = 16;
