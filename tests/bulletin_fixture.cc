/*
 * Builds a host in a temporary directory and runs templates through the program there. The
 * constructor must come first: it writes the data files and makes the two directories that the
 * default configuration names, so that expand can put a template in one and read the result from
 * the other.
 */
#include "tests/bulletin_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

BulletinHost::BulletinHost(const std::string& records, const std::string& config) {
  makeHost(dir.path, config + records);
  mkdir((dir / "out").c_str(), 0777);
  mkdir((dir / "tpl").c_str(), 0777);
}

void BulletinHost::templateFile(const std::string& name, const std::string& bytes) const {
  writeFileBytes(dir / ("tpl/" + name), bytes);
}

std::string BulletinHost::expand(const std::string& templateBytes) const {
  templateFile("t.ans", templateBytes);
  RunResult r = run({"t.ans", "o.ans"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  return output("o.ans");
}

// SYSOP's 9 would beat JANE's 7 in the second number, yet the tests expect 7 at rank 1: the first
// record is not ranked.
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
