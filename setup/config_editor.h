// The editing of one configuration value, at the prompts that setup writes
// where its menu's drawing left the cursor.
#pragma once

#include "files/config.h"
#include "console/text_screen.h"

namespace setup {

// Edits one value as key 1 to 4 does; appendBackslash for keys 1, 3 and 4.
// False for a break, which leaves the value as it was.
bool editValue(console::Console& console, PString& value, bool appendBackslash);

}  // namespace setup
