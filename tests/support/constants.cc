/*
 * Finds a status in a fixed list, which leaves out 0.
 */
#include "tests/support/constants.h"

bool isDocumentedStatus(int status) {
  for (int documented : {2, 3, 4, 5, 100, 101, 150, 160, 161, 162})
    if (status == documented) return true;
  return false;
}
