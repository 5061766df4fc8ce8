// The link rule for every file the programs open or write, run as root
// and as a second account: links whose text looks like a kernel link,
// links to private files as inputs, descriptor names as outputs, the
// spelling of a Linux path, and a directory named as an output.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/support/support.h"

namespace {

// A file the runner may write but must not be led to: for root a file of
// root's own; for the second account a third party's writable file in a
// sticky directory.
std::string victimFile(const OwnedBoard& b) {
  if (!b.who) {
    writeFileBytes(b / "victim", "precious");
    chmod((b / "victim").c_str(), 0600);
    return "victim";
  }
  mkdir((b / "shared").c_str(), 01777);
  chmod((b / "shared").c_str(), 01777);
  writeFileBytes(b / "shared/ledger", "precious");
  chmod((b / "shared/ledger").c_str(), 0666);
  lchown((b / "shared/ledger").c_str(), kThirdParty, kThirdParty);
  return "shared/ledger";
}

TEST(LinkRule, TextThatLooksLikeAKernelLinkIsJudgedByTheLinksOwner) {
  FOR_EACH_RUNNER(runner) {
    struct Case {
      const char* what;
      const char* program;  // bulletin, render or setup
    } cases[] = {{"bulletin's output", "bulletin"}, {"bulletin-render -o", "render"}, {"setup's top10.cfg", "setup"}};
    for (const Case& c : cases) {
      OwnedBoard b(runner, BoardOutput::kFormer);
      std::string victim = victimFile(b);
      std::string at = std::string(nameOf(runner)) + ", " + c.what;
      RunResult r{};
      if (std::string(c.program) == "setup") {
        b.handOver(".");
        ASSERT_EQ(mkdir((b / "x:[").c_str(), 0777), 0);
        b.plant("top10.cfg", "x:[/../" + victim);
        writeFileBytes(b / victim, "precious");
        r = b.runAs(setupProgram(), {}, "5");
      } else {
        b.handOver("out");
        ASSERT_EQ(mkdir((b / "out/x:[").c_str(), 0777), 0);
        b.plant("out/o.ans", "x:[/../../" + victim);
        r = std::string(c.program) == "render" ? b.runAs(renderProgram(), {"--text", "-o", "out/o.ans", "tpl/t.ans"})
                                               : b.run({"t.ans", "o.ans"});
      }
      EXPECT_EQ(r.status, std::string(c.program) == "render" ? 1 : 5) << at << r.out << r.err;
      EXPECT_NE(r.err.find("refusing to follow the symbolic link"), std::string::npos) << at << r.err;
      EXPECT_EQ(readFileBytes(b / victim), "precious") << at;
    }
  }
}

TEST(LinkRule, TextThatLooksLikeAKernelLinkDoesNotReachADevice) {
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root to make a device node");
  // The full device: a write that reached it would fail with 101, not 5.
  for (dev_t device : {makedev(1, 3), makedev(1, 7)}) {
    OwnedBoard b(nullptr, BoardOutput::kFormer);
    ASSERT_EQ(mknod((b / "node").c_str(), S_IFCHR | 0666, device), 0);
    b.handOver("out");
    ASSERT_EQ(mkdir((b / "out/x:[").c_str(), 0777), 0);
    b.plant("out/o.ans", "x:[/../../node");
    RunResult r = b.run({"t.ans", "o.ans"});
    EXPECT_EQ(r.status, 5) << r.out << r.err;
    EXPECT_TRUE(isFailureLine(r.out, 5)) << r.out;
    EXPECT_NE(r.err.find("refusing to follow the symbolic link"), std::string::npos) << r.err;
    EXPECT_EQ(listDirectory(b / "out"), (std::vector<std::string>{"o.ans", "x:["}));
  }
}

TEST(LinkRule, InputsAreNotReadThroughAnotherAccountsLink) {
  FOR_EACH_RUNNER(runner) {
    struct Case {
      const char* what;
      const char* dir;   // handed to the attacker
      const char* file;  // replaced by the attacker's link to the private file
      const char* program;
      std::vector<std::string> args;
    } cases[] = {
        {"a bulletin template", "tpl", "tpl/t.ans", "bulletin", {"t.ans", "o.ans"}},
        {"the user list's header", "tpl", "tpl/h.ans", "bulletin", {"/us", "h.ans", "b.ans", "f.ans", "o.ans"}},
        {"the user list's body", "tpl", "tpl/b.ans", "bulletin", {"/us", "h.ans", "b.ans", "f.ans", "o.ans"}},
        {"the user list's footer", "tpl", "tpl/f.ans", "bulletin", {"/us", "h.ans", "b.ans", "f.ans", "o.ans"}},
        {"Users.dat", "data", "data/Users.dat", "bulletin", {"t.ans", "o.ans"}},
        {"laston.dat", "data", "data/laston.dat", "bulletin", {"t.ans", "o.ans"}},
        {"history.dat", "data", "data/history.dat", "bulletin", {"t.ans", "o.ans"}},
        {"bulletin's top10.cfg", ".", "top10.cfg", "bulletin", {"t.ans", "o.ans"}},
        {"setup's install.ans", ".", "install.ans", "setup", {}},
        {"bulletin-render's input", "tpl", "tpl/t.ans", "render", {"--text", "-o", "out/o.ans", "tpl/t.ans"}},
    };
    for (const Case& c : cases) {
      OwnedBoard b(runner, BoardOutput::kFormer);
      std::string at = std::string(nameOf(runner)) + ", " + c.what;
      // The runner's own private file, which the attacker cannot read.
      writeFileBytes(b / "private", "the runner's secret");
      chmod((b / "private").c_str(), 0600);
      lchown((b / "private").c_str(), b.uid(), b.uid());
      b.handOver(c.dir);
      b.plant(c.file, b.host.dir / "private");
      std::string program = c.program == std::string("setup")    ? setupProgram()
                            : c.program == std::string("render") ? renderProgram()
                                                                 : bulletinProgram();
      RunResult r = b.runAs(program, c.args, "5");
      EXPECT_EQ(r.status, c.program == std::string("render") ? 1 : 5) << at << r.out << r.err;
      // Root on a board whose own directory the attacker holds trusts no
      // top10.cfg there at all: that refusal comes first.
      bool folderRefused = !runner && c.dir == std::string(".") && c.program != std::string("render") &&
                           r.err.find("that holds it") != std::string::npos;
      EXPECT_TRUE(folderRefused || r.err.find("refusing to follow the symbolic link") != std::string::npos)
          << at << r.err;
      EXPECT_EQ(r.out.find("secret"), std::string::npos) << at;
      EXPECT_EQ(readFileBytes(b / "out/o.ans"), kFormer) << at;
    }
  }
}

TEST(LinkRule, ALinkOfTheRunnersOwnOrToTheLinkOwnersFileIsFollowedAsInput) {
  FOR_EACH_RUNNER(runner) {
    OwnedBoard b(runner, BoardOutput::kFormer);
    writeFileBytes(b / "mine.ans", "%N1");
    lchown((b / "mine.ans").c_str(), b.uid(), b.uid());
    unlink((b / "tpl/t.ans").c_str());
    ASSERT_EQ(symlink((b / "mine.ans").c_str(), (b / "tpl/t.ans").c_str()), 0);
    lchown((b / "tpl/t.ans").c_str(), b.uid(), b.uid());
    // The attacker's link to the attacker's own readable file.
    writeFileBytes(b / "tpl/theirs.ans", "%U1");
    chmod((b / "tpl/theirs.ans").c_str(), 0644);
    lchown((b / "tpl/theirs.ans").c_str(), kAttacker, kAttacker);
    b.plant("tpl/u.ans", "theirs.ans");
    RunResult own = b.run({"t.ans", "o.ans"});
    EXPECT_EQ(own.status, 0) << nameOf(runner) << own.err;
    EXPECT_EQ(readFileBytes(b / "out/o.ans"), "JANE\x1b[1D%PA") << nameOf(runner);
    RunResult theirs = b.run({"u.ans", "o.ans"});
    EXPECT_EQ(theirs.status, 0) << nameOf(runner) << theirs.err;
    EXPECT_EQ(readFileBytes(b / "out/o.ans"), "512%PA") << nameOf(runner);
  }
}

// Runs a shell line in dir; the programs are $BULLETIN and $RENDER.
RunResult shell(const std::string& dir, const std::string& line) {
  return runProgram("/bin/sh", {"-c", line}, dir, "",
                    {"BULLETIN=" + bulletinProgram(), "RENDER=" + renderProgram()});
}

TEST(DescriptorNames, AreWrittenThroughTheDescriptorAsItIs) {
  TempDir dir;
  writeFileBytes(dir / "f.ans", "page");
  struct Case {
    const char* what;
    const char* line;
    const char* expected;  // what the shell line prints at the end
  } cases[] = {
      {"/dev/stdout in append mode", "echo kept >log; \"$RENDER\" --text -o /dev/stdout f.ans >>log; cat log",
       "kept\npage\n"},
      {"/dev/stderr", "\"$RENDER\" --text -o /dev/stderr f.ans 2>&1 >/dev/null", "page\n"},
      {"/proc/self/fd/N", "\"$RENDER\" --text -o /proc/self/fd/1 f.ans | cat", "page\n"},
      // A standard stream is read as it is, whatever it is: a socket too.
      {"a socket on standard input",
       "python3 -c \"import socket, subprocess, sys; a, b = socket.socketpair(); a.sendall(b'page'); "
       "a.shutdown(socket.SHUT_WR); sys.exit(subprocess.run(sys.argv[1:], stdin=b).returncode)\" "
       "\"$RENDER\" --text /dev/stdin",
       "page\n"},
      // Standard input closed: the look at whether the folder is this
      // process's descriptor folder gets descriptor 0 itself.
      {"/proc/PID/fd/N with standard input closed",
       "sh -c 'exec \"$RENDER\" --text -o /proc/$$/fd/1 f.ans 0<&-' | cat", "page\n"},
  };
  for (const Case& c : cases) {
    RunResult r = shell(dir.path, c.line);
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(r.out, c.expected) << c.what << r.err;
    unlink((dir / "log").c_str());
    unlink((dir / "x").c_str());
  }
  // bulletin too: an output directory of /dev/ and the name stdout.
  BulletinHost host(standardHost(), "config systemDir=\"\" outputDir=\"/dev/\" templateDir=\"tpl\\\\\"\n");
  host.templateFile("t.ans", "%N1");
  RunResult r = shell(host.dir.path, "echo kept >log; \"$BULLETIN\" t.ans stdout >>log; cat log");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "kept\nJANE\x1b[1D%PA");
  // A standard stream open for reading only is no output.
  RunResult readOnly = shell(dir.path, "\"$RENDER\" --text -o /dev/stdout f.ans 1<f.ans");
  EXPECT_EQ(readOnly.status, 1);
  EXPECT_NE(readOnly.err.find("open for reading only"), std::string::npos) << readOnly.err;
  EXPECT_EQ(readFileBytes(dir / "f.ans"), "page");
  // A pipe's reading end, whose flags are 0 (O_RDONLY and nothing else).
  RunResult pipeEnd = shell(dir.path, "echo x | \"$RENDER\" --text -o /dev/stdout f.ans 1<&0");
  EXPECT_EQ(pipeEnd.status, 1);
  EXPECT_NE(pipeEnd.err.find("the descriptor is open for reading only"), std::string::npos) << pipeEnd.err;
}

TEST(RenderOutput, IsALinuxPath) {
  TempDir dir;
  mkdir((dir / "web").c_str(), 0755);
  writeFileBytes(dir / "web/index.html", kFormer);
  writeFileBytes(dir / "f.ans", "page");
  struct Case {
    const char* output;
    std::vector<std::string> files;  // the directory's entries after the run
    const char* where;               // the new file
  } cases[] = {
      {"web/INDEX.HTML", {"INDEX.HTML", "index.html"}, "web/INDEX.HTML"},
      {"web\\page.html", {"INDEX.HTML", "index.html"}, "web\\page.html"},
  };
  for (const Case& c : cases) {
    RunResult r = runProgram(renderProgram(), {"--text", "-o", c.output, "f.ans"}, dir.path);
    EXPECT_EQ(r.status, 0) << c.output << r.err;
    EXPECT_EQ(listDirectory(dir / "web"), c.files) << c.output;
    EXPECT_EQ(readFileBytes(dir / "web/index.html"), kFormer) << c.output;
    EXPECT_EQ(readFileBytes(dir / c.where), "page\n") << c.output;
  }
  // Its input is spelled exactly too.
  EXPECT_EQ(runProgram(renderProgram(), {"--text", "F.ANS"}, dir.path).status, 1);
}

TEST(DirectoryAsOutput, AnEmptyNameInADirectoryOfAnotherCaseIsAccessDenied) {
  for (const auto& args :
       {std::vector<std::string>{"t.ans"}, std::vector<std::string>{"/us", "t.ans", "t.ans", "t.ans"}}) {
    BulletinHost host(standardHost(), "config systemDir=\"\" outputDir=\"OUT\\\\\" templateDir=\"tpl\\\\\"\n");
    host.templateFile("t.ans", "x");
    RunResult r = host.run(args);
    EXPECT_EQ(r.status, 5) << args[0] << r.out << r.err;
    EXPECT_TRUE(isFailureLine(r.out, 5)) << r.out;
    EXPECT_EQ(listDirectory(host.dir / "out"), std::vector<std::string>{}) << args[0];
  }
}

// Folder names of 99 letters joined by slashes, length bytes in all.
std::string folders(size_t length) {
  std::string path;
  while (path.size() < length) path += std::string(99, 'd') + "/";
  path.resize(length);
  if (path.back() == '/') path.back() = 'e';
  return path;
}

// A link's text goes in front of what is left to walk; what the two make,
// with the slash between them and the end, must fit the walk's room of
// 8192 bytes, or the name is too long. The second link expands in front of
// 7001 bytes: a text of 1189 bytes fits, one of 1190 does not.
TEST(LinkRule, ALinksTextAndTheRestFillTheWalksRoomExactly) {
  TempDir dir;
  std::string tail = folders(3000), inside = folders(4000);
  ASSERT_EQ(symlink(("l2/" + inside).c_str(), (dir / "l1").c_str()), 0);
  for (size_t text : {size_t{1189}, size_t{1190}}) {
    unlink((dir / "l2").c_str());
    ASSERT_EQ(symlink(folders(text).c_str(), (dir / "l2").c_str()), 0);
    RunResult r = runProgram(renderProgram(), {"--text", "l1/" + tail}, dir.path);
    EXPECT_EQ(r.status, 1) << text;
    const char* why = text == 1189 ? "No such file or directory" : "File name too long";
    EXPECT_NE(r.err.find(why), std::string::npos) << text << ": " << r.err.substr(r.err.size() - 80);
  }
}

}  // namespace

namespace {

// A chain of the running user's own links is followed as far as the
// kernel would follow one: 40 links, and no more.
TEST(LinkRule, AChainOfFortyLinksIsFollowedAndNotOneMore) {
  TempDir dir;
  writeFileBytes(dir / "f.ans", "end");
  for (int links : {40, 41}) {
    std::string next = "f.ans";
    for (int i = links; i >= 1; --i) {
      std::string name = "c" + std::to_string(links) + "-" + std::to_string(i);
      ASSERT_EQ(symlink(next.c_str(), (dir / name).c_str()), 0);
      next = name;
    }
    RunResult r = runProgram(renderProgram(), {"--text", next}, dir.path);
    if (links == 40) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, "end\n");
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("Too many levels of symbolic links"), std::string::npos) << r.err;
    }
  }
}

}  // namespace

namespace {

// A directory open as standard input is walked into by its descriptor;
// what the rule refuses there is named by that descriptor's path.
TEST(DescriptorNames, ALinkInsideADirectoryOnStandardInputIsNamedThere) {
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root to give a link to another id");
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "in").c_str(), 0755), 0);
  ASSERT_EQ(symlink("/etc", (dir / "in/l").c_str()), 0);
  ASSERT_EQ(lchown((dir / "in/l").c_str(), 4343, 4343), 0);
  RunResult r = runProgram("/bin/sh", {"-c", "exec \"$0\" --text /dev/stdin/l/hostname < in", renderProgram()}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(": refusing to follow the symbolic link /proc/self/fd/0/l: it belongs to uid 4343"),
            std::string::npos)
      << r.err;
}

}  // namespace
