/*
 * Tells whether a folder value joined to a name exceeds kHostPathMax, and adds the uncut name to
 * the reason of a failure.
 */
#include "bulletin/cut_names.h"

#include <cstdio>
#include <cstring>

#include "common/diagnostic.h"
#include "common/path.h"

namespace bulletin {

// Exactly kHostPathMax characters still fit; one more counts as cut.
bool composedNameIsCut(const PString& dir, TextView name) { return dir.length + name.length > kHostPathMax; }

void showWholeName(const PString& dir, TextView name, char* out, size_t room) {
  // Room for 255 + 255 characters and the closing NUL, so neither part may be longer than 255.
  char whole[2 * 255 + 1];
  std::memcpy(whole, dir.chars, dir.length);
  std::memcpy(whole + dir.length, name.chars, name.length);
  whole[dir.length + name.length] = '\0';
  diagnostic::quote(whole, out, room);
}

Failure sayIfCut(Failure f, const PString& dir, TextView name) {
  // A success, or a failure whose name fitted, passes through with its reason untouched.
  if (!failed(f) || !composedNameIsCut(dir, name)) return f;
  char shown[4 * 2 * 255 + 8];
  showWholeName(dir, name, shown, sizeof shown);
  char more[sizeof shown + 200];
  std::snprintf(more, sizeof more,
                "the name %s (%d characters) was cut to its first %d: give top10.cfg a shorter folder value, or a "
                "relative one",
                shown, dir.length + name.length, kHostPathMax);
  // Only the reason's text grows; the caller gets the same failure back.
  diagnostic::addToReason(more);
  return f;
}

}  // namespace bulletin
