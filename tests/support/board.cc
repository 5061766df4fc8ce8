/*
 * Builds the boards that tests run programs against: description text is parsed and written as
 * host files, and templates, menus and output directories are put beside them. The line helpers
 * return pieces of that text, which callers join with + before a host is made from it.
 * BulletinHost writes its host into a temporary directory of its own; OwnedBoard fills such a host
 * first and gives the whole tree away last. A bad description throws, while later steps report
 * through gtest.
 */
#include "tests/support/board.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <stdexcept>

#include "tests/support/constants.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tools/host_text.h"

using namespace tools;

void makeHost(const std::string& dir, const std::string& description) {
  HostDescription host;
  std::string error;
  // writeHost does not run when the parse fails, so a bad description puts no host files into dir.
  if (!parseHost(description, host, error) || !writeHost(host, dir, error)) throw std::runtime_error(error);
}
void makeBoard(const std::string& dir, const std::string& description, const std::vector<std::string>& templateDirs) {
  makeHost(dir, description);
  mkdir((dir + "/output").c_str(), 0755);
  mkdir((dir + "/templates").c_str(), 0755);
  // The ending is matched by case and something must stand before it: "a.ans" is copied, ".ans"
  // and "A.ANS" are not. For a name found in two directories the later one wins, since each write
  // replaces the file.
  for (const std::string& from : templateDirs)
    for (const std::string& name : listDirectory(from))
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ans") == 0)
        writeFileBytes(dir + "/templates/" + name, readFileBytes(from + "/" + name));
}
std::string quoted(const std::string& s) {
  return quoteBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
// extra goes in as it is, so its values must already be quoted as the description needs them; only
// name is quoted here.
std::string userLine(const std::string& name, int keyU, int keyD, int keyP, const std::string& extra) {
  return "user name=" + quoted(name) + " keyU=" + std::to_string(keyU) + " keyD=" + std::to_string(keyD) +
         " keyP=" + std::to_string(keyP) + " " + extra + "\n";
}
std::string callerLine(const std::string& name, const std::string& extra) {
  return "caller callerName=" + quoted(name) + " " + extra + "\n";
}
std::string tenCallers() {
  std::string s;
  for (int i = 1; i <= 10; ++i) s += callerLine("Caller" + std::to_string(i));
  return s;
}
std::string historyLine(const std::string& fields) { return "history " + fields + "\n"; }

BulletinHost::BulletinHost(const std::string& records, const std::string& config) {
  // The config line comes before the records in the text. The default one names out and tpl
  // relative to the current directory, which fits because run passes dir.path as the place to run
  // in.
  makeHost(dir.path, config + records);
  mkdir((dir / "out").c_str(), 0777);
  mkdir((dir / "tpl").c_str(), 0777);
}

void BulletinHost::templateFile(const std::string& name, const std::string& bytes) const {
  writeFileBytes(dir / ("tpl/" + name), bytes);
}

// Each call writes t.ans anew. The expectations note a failure without leaving the function, so
// the caller still gets a string, an empty one if there is no o.ans.
std::string BulletinHost::expand(const std::string& templateBytes) const {
  templateFile("t.ans", templateBytes);
  RunResult r = run({"t.ans", "o.ans"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  return output("o.ans");
}

// The ten callers include names that differ from a user's only in case ("jane" and "JANE" for
// JANE), and names with no user line, such as Nobody and X6. Some numbers lie at or past 16-bit
// edges: 65535 is the largest unsigned value, and three times 40000 adds up to 120000.
std::string standardHost() {
  return userLine("SYSOP", 9, 9, 9, "pipeText=\"|07Op\"") +
         userLine("JANE", 512, 7, 65535, "pipeText=\"|07Hi\" textA=\"J\" textB=\"Town\"") +
         userLine("BOB", 100, -12, 1, "pipeText=\"plain\"") +
         callerLine("jane", "callerTextC=\"Town\" callerTextB=\"12:00\" callerTextT=\"Fast\"") +
         callerLine("sysop") + callerLine("Nobody") + callerLine("JANE") + callerLine("bob", "callerTextT=\"T5\"") +
         callerLine("X6") + callerLine("X7") + callerLine("X8") + callerLine("X9") +
         callerLine("X10", "callerTextC=\"Ten\"") +
         historyLine("counterP=1 counterA=3 counterD=40000 counterE=11") +
         historyLine("counterP=2 counterA=5 counterD=40000 counterE=22 byte@31=255 byte@32=255") +
         historyLine("counterP=65535 counterA=7 counterD=40000 counterE=33 counterC=4 counterN=5 counterF=6 counterU=8");
}

OwnedBoard::OwnedBoard(const Identity* owner, BoardOutput output)
    : OwnedBoard(owner ? owner->uid : 0, owner ? owner->gid : 0, output) {
  // The other constructor has set who to nullptr by now, so the owner is put in afterwards.
  who = owner;
}

OwnedBoard::OwnedBoard(unsigned uid, unsigned gid, BoardOutput output) : who(nullptr), ownerUid(uid), ownerGid(gid) {
  // mkdtemp makes the directory with mode 0700, which would keep the other accounts out.
  chmod(host.dir.path.c_str(), 0755);
  host.templateFile("t.ans", "%N1");
  // Each template holds its own name, so an output shows which of them went into it.
  for (const char* t : {"h.ans", "b.ans", "f.ans"}) host.templateFile(t, t);
  writeFileBytes(host.dir / "install.ans", "MENU");
  if (output == BoardOutput::kFormer) writeFileBytes(host.dir / "out/o.ans", kFormer);
  // This comes last so that every file written above changes hands too. With both ids 0 nothing is
  // changed.
  if (uid || gid) chownTree(host.dir.path, uid, gid);
}

RunResult OwnedBoard::runAs(const std::string& program, const std::vector<std::string>& args,
                            const std::string& keys) const {
  return runProgramAs(who, program, args, host.dir.path, keys);
}

void OwnedBoard::handOver(const std::string& dir) const {
  // ASSERT_EQ returns from this function alone when it fails: the mode then stays as it was, and
  // the calling test goes on.
  ASSERT_EQ(lchown((host.dir / dir).c_str(), kAttacker, kAttacker), 0);
  chmod((host.dir / dir).c_str(), 0777);
}

void OwnedBoard::plant(const std::string& path, const std::string& text) const {
  // symlink fails on a path that exists, so an earlier file or link goes first. The target in text
  // need not exist, and lchown changes the owner of the link, not of what it points to.
  unlink((host.dir / path).c_str());
  ASSERT_EQ(symlink(text.c_str(), (host.dir / path).c_str()), 0) << path;
  ASSERT_EQ(lchown((host.dir / path).c_str(), kAttacker, kAttacker), 0);
}
