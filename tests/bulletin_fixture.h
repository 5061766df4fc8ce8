// A host in a temporary directory, and runs of bulletin in it.
#pragma once

#include <string>
#include <vector>

#include "tests/helpers.h"

inline const std::string ESC = "\x1b[";

struct BulletinHost {
  TempDir dir;
  // Writes top10.cfg (host files under the current directory, outputs in
  // out\, templates in tpl\) and the records of the description.
  explicit BulletinHost(const std::string& records, const std::string& config =
                                                         "config systemDir=\"\" extraValue=\"x\" "
                                                         "outputDir=\"out\\\\\" templateDir=\"tpl\\\\\"\n");
  void templateFile(const std::string& name, const std::string& bytes) const;
  std::string output(const std::string& name) const { return readFileBytes(dir / ("out/" + name)); }
  RunResult run(const std::vector<std::string>& args, const std::string& input = "") const {
    return runProgram(bulletinProgram(), args, dir.path, input);
  }
  // Runs bulletin mode on a template and returns the output file.
  std::string expand(const std::string& templateBytes) const;
};

// The host most expansion tests use.
std::string standardHost();
