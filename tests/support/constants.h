// What many tests write and look for, once.
#pragma once

#include <string>

// ANSI's control sequence introducer.
inline const std::string ESC = "\x1b[";

// The content of an output before a run: after a failure it must be intact.
inline const std::string kFormer = "former";

// Account ids that need no entry in /etc/passwd (root can give files to
// any id): the owner of an attacker's files, and a third party's.
constexpr unsigned kAttacker = 4344;
constexpr unsigned kThirdParty = 4343;

// The statuses that the programs document for a failure.
bool isDocumentedStatus(int status);
