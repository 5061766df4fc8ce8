// Prints the host in dir in the description that mkhost reads; 0, or 1
// after a reason line for each file that could not be read.
#pragma once

#include <string>

namespace tools {

int dumpHost(const std::string& dir);

}  // namespace tools
