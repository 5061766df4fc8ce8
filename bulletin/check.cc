#include "bulletin/check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bulletin/host_files.h"
#include "bulletin/records.h"
#include "common/config.h"
#include "common/diagnostic.h"
#include "common/path.h"
#include "common/platform.h"
#include "common/quoted_text.h"
#include "common/posix_files.h"
#include "common/system_calls.h"
#include "common/text_reader.h"

// The host's files are read through these.
using namespace files;

namespace bulletin {

namespace {

// A failure: a run would end with a status other than 0. A warning: a run
// would succeed, but the operator should know. A note counts as neither.
enum class Finding { kFailure, kWarning, kNote };

struct Findings {
  int failures;
  int warnings;
};

void say(Findings& f, Finding kind, const std::string& text) {
  const char* prefix = kind == Finding::kWarning ? "warning: " : "";
  std::printf("%s: check: %s%s\n", diagnostic::programName(), prefix, text.c_str());
  if (kind == Finding::kFailure) f.failures += 1;
  if (kind == Finding::kWarning) f.warnings += 1;
}

// The reason the platform layer noted, without the program's name.
std::string noted() { return diagnostic::notedReason(); }

std::string slashed(const PString& hostPath) {
  char out[platform::kLinuxPathMax];
  platform::slashPath(hostPath, out);
  return out;
}

std::string account(uint32_t uid) {
  char out[512];
  platform::describeAccount(uid, out, sizeof out);
  return out;
}

std::string modeOf(const struct stat& st) {
  char out[8];
  std::snprintf(out, sizeof out, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return out;
}

// An input opened as a run opens it, without waiting: false when a run
// could not read it (said), or when it is no regular file (said as what a
// run would do with it). fd stays open for a regular file.
bool probe(Findings& f, const std::string& path, const char* what, int* fd, int* folderFd = nullptr) {
  struct stat st;
  if (platform::probeInput(path.c_str(), platform::Spelling::kHost, fd, &st, folderFd) != 0) {
    say(f, Finding::kFailure, noted());
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  platform::closeFile(*fd);
  if (folderFd) platform::closeFile(*folderFd);
  std::string named = std::string(what) + " " + diagnostic::quotedText(path);
  if (S_ISFIFO(st.st_mode)) say(f, Finding::kWarning, named + " is a FIFO: a run would wait for its writer");
  else say(f, Finding::kWarning, named + " is not a regular file: a run reads it as it comes");
  return false;
}

// "top10.cfg", read from the one open that a run would make. As root, the
// run takes on its owner here, and so does the rest of the check.
bool checkConfigFile(Findings& f, Config& config, TextReader& in) {
  int fd = -1, folder = -1;
  if (!probe(f, kConfigFileName, "the configuration file", &fd, &folder)) return false;
  platform::AccountChange change;
  int taken = platform::takeOnOwner(fd, folder, kConfigFileName, &change);
  platform::closeFile(folder);
  if (taken != 0) {
    say(f, Finding::kFailure, noted());
    platform::closeFile(fd);
    return false;
  }
  if (change.changed)
    say(f, Finding::kNote, "as root, a run takes on the account of top10.cfg's owner, " + account(change.uid) +
                               "; the check goes on as that account");
  bool lineFeed = false;
  if (failed(loadConfigFrom(config, fd, in, &lineFeed))) {
    say(f, Finding::kFailure, noted());
    return false;
  }
  if (lineFeed)
    say(f, Finding::kWarning, "top10.cfg ends its lines in LF alone; the programs read a line up to CR, so all of it "
                              "is one value");
  return true;
}

// Sees the directories on the way to the outputs of a run as root.
struct WayToOutputs {
  Findings* findings;
};

void onTheWay(void* user, const char* walked, int fd, const struct stat& st) {
  if (!platform::othersMayWrite(fd, st)) return;
  std::string name = walked[0] ? walked : ".";
  if (name.back() != '/') name += '/';
  say(*static_cast<WayToOutputs*>(user)->findings, Finding::kWarning,
      diagnostic::quotedText(name) + " is on the way to the outputs and another account may write it (owner " +
          account(st.st_uid) + ", mode " + modeOf(st) + "): that account can replace what a run as root writes there");
}

// A directory value reached by the walk a run makes: there, and for the
// outputs writable by the account that runs.
void checkDirectory(Findings& f, const char* what, const PString& dir, bool forOutputs) {
  if (dir.length == 0) return;  // the current directory
  std::string path = slashed(dir);
  WayToOutputs way{&f};
  platform::WalkObserver observer{onTheWay, &way};
  bool wayMatters = forOutputs && platform::sys::geteuid() == 0;
  platform::WalkedTarget t;
  int err = platform::walkToTarget(path.c_str(), platform::Spelling::kHost, platform::WalkFor::kDirectory, &t,
                                   wayMatters ? &observer : nullptr);
  bool there = !err && t.exists && S_ISDIR(t.st.st_mode);
  if (err && err != kPathNotFound) say(f, Finding::kFailure, noted());
  else if (!there) say(f, Finding::kFailure, std::string(what) + " " + diagnostic::quotedText(path) + " is not there");
  else if (wayMatters) onTheWay(&way, path.c_str(), -1, t.st);  // the walk ends beside it, not in it
  if (there && forOutputs && platform::sys::faccessat(t.dirFd, t.name, W_OK | X_OK, AT_EACCESS) != 0)
    say(f, Finding::kFailure, std::string(what) + " " + diagnostic::quotedText(path) + " cannot be written by " +
                                  account(static_cast<uint32_t>(platform::sys::geteuid())));
  if (!err) platform::sys::close(t.dirFd);
}

// A host file as the runs open it, whole records, at least minimum of them.
// Returns how many records it holds (0 when it cannot be read).
int64_t checkHostFile(Findings& f, const Config& config, const char* name, uint32_t recordSize, int64_t minimum,
                      const char* why) {
  PString path = hostFilePath(config, name);
  int fd = -1;
  if (platform::openForReadWrite(path, &fd) != 0) {
    say(f, Finding::kFailure, noted());
    return 0;
  }
  int64_t size = 0;
  if (platform::fileSize(fd, &size) != 0 || platform::closeFile(fd) != 0) {
    say(f, Finding::kFailure, noted());
    return 0;
  }
  std::string file = diagnostic::quotedText(slashed(path));
  if (size % recordSize != 0)
    say(f, Finding::kFailure, file + " ends inside a record (" + std::to_string(size % recordSize) + " of its " +
                                  std::to_string(recordSize) + " bytes)");
  else if (size / recordSize < minimum)
    say(f, Finding::kFailure, file + " holds " + std::to_string(size / recordSize) + " records; " + why);
  return size / recordSize;
}

// What a template holds, up to its end (the first 1Ah), as far as the
// check cares.
struct TemplateFacts {
  bool read;
  int lineFeeds;
  int64_t lineArtAt;  // the first UTF-8 box-drawing, block or shade character, or -1
  int64_t loneLineFeedLine;  // the first line that ends in LF alone, from 1; or -1
};

// E2 94 80 to E2 96 A3: what a UTF-8 editor writes for CP437's line art.
// Two-byte sequences are no sign of it: CP437 art is full of them.
bool isUtf8LineArt(uint8_t first, uint8_t second, uint8_t third) {
  return first == 0xE2 && second >= 0x94 && second <= 0x96 && third >= 0x80 && third <= 0xBF &&
         !(second == 0x96 && third > 0xA3);
}

TemplateFacts checkTemplate(Findings& f, const Config& config, const char* name, TextReader& in) {
  TemplateFacts facts{false, 0, -1, -1};
  int fd = -1;
  std::string path = slashed(composePath(config.templateDir, view(makeString(name))));
  if (!probe(f, path, "the template", &fd)) return facts;
  startText(in, fd, true);
  uint8_t before[2] = {0, 0};  // the two bytes before
  for (int64_t offset = 0; !atTextEnd(in); ++offset) {
    uint8_t b = readByte(in);
    if (b == '\n' && before[1] != '\r' && facts.loneLineFeedLine < 0) facts.loneLineFeedLine = facts.lineFeeds + 1;
    if (b == '\n') ++facts.lineFeeds;
    if (facts.lineArtAt < 0 && isUtf8LineArt(before[0], before[1], b)) facts.lineArtAt = offset - 2;
    before[0] = before[1];
    before[1] = b;
  }
  if (failed(in.failure)) {
    say(f, Finding::kFailure, noted());
    closeText(in);
    return facts;
  }
  if (failed(closeText(in))) say(f, Finding::kFailure, noted());
  if (facts.lineArtAt >= 0)
    say(f, Finding::kWarning, "the template " + diagnostic::quotedText(path) + " holds UTF-8 line art (at byte " +
                                  std::to_string(facts.lineArtAt) +
                                  "), which callers see as three CP437 characters: convert it with "
                                  "iconv -f UTF-8 -t CP437");
  // A caller's terminal moves down in the same column at an LF alone.
  if (facts.loneLineFeedLine > 0)
    say(f, Finding::kWarning, "the template " + diagnostic::quotedText(path) + " ends line " +
                                  std::to_string(facts.loneLineFeedLine) +
                                  " in LF alone: a caller's terminal goes down in the same column there, so the "
                                  "lines after it come out as a staircase; save it with CR LF line ends");
  facts.read = true;
  return facts;
}

// A body without a line end: each user ends with the listing's own move
// to the next row, which cannot scroll, so on a caller's 80 x 25 screen a
// listing taller than the screen piles up on its last row.
void checkListingHeight(Findings& f, const Config& config, const char* body, const TemplateFacts& header,
                        const TemplateFacts& bodyFacts, const TemplateFacts& footer, int64_t users) {
  if (!bodyFacts.read || bodyFacts.lineFeeds > 0 || users < 2) return;
  int64_t rows = header.lineFeeds + (users - 1) + footer.lineFeeds + 1;
  if (rows <= 24) return;
  std::string path = slashed(composePath(config.templateDir, view(makeString(body))));
  say(f, Finding::kWarning, "the body template " + diagnostic::quotedText(path) + " has no line end and the listing is " +
                                std::to_string(rows) + " rows tall: on a caller's 25-row screen the users past " +
                                "the last row overwrite it; end the body with CR LF ESC[1A");
}

}  // namespace

int runCheck(int argc, const char* const* argv, TextReader& in) {
  Findings f{0, 0};
  Config config;
  if (checkConfigFile(f, config, in)) {
    if (config.outputDir.length == 0)
      say(f, Finding::kWarning, "the output directory is empty: outputs go to the current directory");
    checkDirectory(f, "the system directory", config.systemDir, false);
    checkDirectory(f, "the host's data directory", dataFolder(config), false);
    checkDirectory(f, "the output directory", config.outputDir, true);
    checkDirectory(f, "the template directory", config.templateDir, false);
    int64_t users = checkHostFile(f, config, kUsersFileName, kUserRecordSize, 1, "a run reads record 0");
    checkHostFile(f, config, kCallersFileName, kCallerRecordSize, kRecentCallers, "a run reads the first ten");
    checkHostFile(f, config, kHistoryFileName, kHistoryRecordSize, 1, "a run reads at least one");
    // "/us" among the names: the three after it are a listing's header,
    // body and footer, as a run names them.
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "/us") == 0 && i + 3 < argc) {
        TemplateFacts header = checkTemplate(f, config, argv[i + 1], in);
        TemplateFacts body = checkTemplate(f, config, argv[i + 2], in);
        TemplateFacts footer = checkTemplate(f, config, argv[i + 3], in);
        checkListingHeight(f, config, argv[i + 2], header, body, footer, users);
        i += 3;
        continue;
      }
      checkTemplate(f, config, argv[i], in);
    }
  }
  std::printf("%s: check: %d failure%s, %d warning%s: %s\n", diagnostic::programName(), f.failures,
              f.failures == 1 ? "" : "s", f.warnings, f.warnings == 1 ? "" : "s",
              f.failures ? "a run would fail" : "nothing found would make a run fail");
  return std::fflush(stdout) == 0 && f.failures == 0 ? 0 : 1;
}

}  // namespace bulletin
