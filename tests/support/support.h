// The tests' support, in one include: files and temporary directories,
// the second account, running the programs, hosts and boards, and the
// constants that many tests share.
#pragma once

#include "tests/support/accounts.h"
#include "tests/support/board.h"
#include "tests/support/constants.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
