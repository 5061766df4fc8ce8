// Hosts and boards from readable descriptions, and a host in a temporary
// directory with runs of bulletin in it.
#pragma once

#include <string>
#include <vector>

#include "tests/support/accounts.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

// Builds a host from a description into dir (dies on a bad description).
void makeHost(const std::string& dir, const std::string& description);

// A board in dir: the host of description (as makeHost), an empty
// output/, and in templates/ every .ans file of the directories given.
void makeBoard(const std::string& dir, const std::string& description, const std::vector<std::string>& templateDirs);

// Description lines for the common records.
std::string userLine(const std::string& name, int keyU = 0, int keyD = 0, int keyP = 0, const std::string& extra = "");
std::string callerLine(const std::string& name, const std::string& extra = "");
std::string tenCallers();
std::string historyLine(const std::string& fields);

// A value as the description writes it.
std::string quoted(const std::string& s);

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

// Whether a board's out/o.ans holds kFormer from the start, or out/ is empty.
enum class BoardOutput { kNone, kFormer };

// A board in a directory everyone may enter, given to its owner: the
// standard host, the templates t.ans ("%N1"), h.ans, b.ans and f.ans
// (their names), the menu "install.ans", and out/o.ans as output says.
// The programs run as who, the owner; with ids alone, as root.
struct OwnedBoard {
  BulletinHost host{standardHost()};
  const Identity* who;  // nullptr: root
  OwnedBoard(const Identity* owner, BoardOutput output);
  OwnedBoard(unsigned uid, unsigned gid, BoardOutput output);
  unsigned uid() const { return ownerUid; }
  unsigned gid() const { return ownerGid; }
  std::string operator/(const std::string& name) const { return host.dir / name; }
  RunResult runAs(const std::string& program, const std::vector<std::string>& args, const std::string& keys = "") const;
  RunResult run(const std::vector<std::string>& args) const { return runAs(bulletinProgram(), args); }
  // Gives the directory to the attacker, writable by everyone, as a shared
  // spool would be.
  void handOver(const std::string& dir) const;
  // The attacker's link at path (relative to the board) with text.
  void plant(const std::string& path, const std::string& text) const;

 private:
  unsigned ownerUid, ownerGid;
};
