#include "bulletin/check.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bulletin/cut_names.h"
#include "bulletin/next_steps.h"
#include "platform/advice.h"
#include "files/records.h"
#include "bulletin/run.h"
#include "common/path.h"
#include "files/config.h"
#include "common/diagnostic.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/probe.h"
#include "platform/account.h"
#include "files/probe.h"
#include "common/quoted_text.h"

namespace bulletin {

namespace {

// A failure: the probed run's own, so a run would end with that status. A
// warning: a run would succeed, but the operator should know. A note
// counts as neither.
enum class Finding { kFailure, kWarning, kNote };

// What the check saw of one input, up to its end (the first 1Ah).
struct InputFacts {
  std::string shown;  // as a message names it
  bool read;          // a regular file, read as a run reads it
  bool ended;         // its 1Ah was seen
  int64_t offset;
  uint8_t before[2];  // the two bytes before
  int lineFeeds;
  int64_t lineArtAt;         // the first UTF-8 box-drawing, block or shade character, or -1
  int64_t loneLineFeedLine;  // the first line that ends in LF alone, from 1; or -1
};

// What the check keeps while the probed run goes: the counts, and the
// templates in the order the run read them (a listing's header, body and
// footer are the first three).
struct Check {
  int failures;
  int warnings;
  bool configured;  // "top10.cfg" read: what is opened now is a template
  bool reading;     // current is open
  InputFacts current;
  InputFacts templates[3];
  int templatesRead;
  int64_t listedRecords;  // -1 until a listing was written
  bool reportLost;        // a line of the report could not be written
};

void report(Check& c, const std::string& line) {
  if (!c.reportLost && !platform::message::toOutput(std::string(diagnostic::programName()) + ": check: " + line + "\n"))
    c.reportLost = true;
}

void say(Check& c, Finding kind, const std::string& text) {
  report(c, (kind == Finding::kWarning ? "warning: " : "") + text);
  if (kind == Finding::kFailure) c.failures += 1;
  if (kind == Finding::kWarning) c.warnings += 1;
}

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

InputFacts freshFacts(const PString& path, bool read) {
  return InputFacts{slashed(path), read, false, 0, {0, 0}, 0, -1, -1};
}

// E2 94 80 to E2 96 A3: what a UTF-8 editor writes for CP437's line art.
// Two-byte sequences are no sign of it: CP437 art is full of them.
bool isUtf8LineArt(uint8_t first, uint8_t second, uint8_t third) {
  return first == 0xE2 && second >= 0x94 && second <= 0x96 && third >= 0x80 && third <= 0xBF &&
         !(second == 0x96 && third > 0xA3);
}

void keepTemplate(Check& c, const InputFacts& facts) {
  if (c.templatesRead < 3) c.templates[c.templatesRead] = facts;
  c.templatesRead += 1;
}

void opened(void* user, const PString& path) {
  Check& c = *static_cast<Check*>(user);
  if (!c.configured) return;
  c.current = freshFacts(path, true);
  c.reading = true;
  say(c, Finding::kNote, "read the template " + diagnostic::quotedText(c.current.shown));
}

void notRead(void* user, const PString& path, platform::InputSeen seen) {
  Check& c = *static_cast<Check*>(user);
  std::string named = std::string(c.configured ? "the template " : "the configuration file ") +
                      diagnostic::quotedText(slashed(path));
  if (seen == platform::InputSeen::kFifo) say(c, Finding::kWarning, named + " is a FIFO: a run would wait for its writer");
  else say(c, Finding::kWarning, named + " is not a regular file: a run reads it as it comes");
  if (c.configured) keepTemplate(c, freshFacts(path, false));
}

void bytes(void* user, const uint8_t* bytes, size_t count) {
  Check& c = *static_cast<Check*>(user);
  if (!c.reading) return;
  InputFacts& f = c.current;
  for (size_t i = 0; i < count && !f.ended; ++i, ++f.offset) {
    uint8_t b = bytes[i];
    if (b == 0x1A) {
      f.ended = true;
      break;
    }
    if (b == '\n' && f.before[1] != '\r' && f.loneLineFeedLine < 0) f.loneLineFeedLine = f.lineFeeds + 1;
    if (b == '\n') ++f.lineFeeds;
    if (f.lineArtAt < 0 && isUtf8LineArt(f.before[0], f.before[1], b)) f.lineArtAt = f.offset - 2;
    f.before[0] = f.before[1];
    f.before[1] = b;
  }
}

// A template read to its close (a body read for every user: its first
// close): what a caller's terminal would make of it.
void closed(void* user) {
  Check& c = *static_cast<Check*>(user);
  if (!c.reading) return;
  c.reading = false;
  const InputFacts& f = c.current;
  if (f.lineArtAt >= 0)
    say(c, Finding::kWarning, "the template " + diagnostic::quotedText(f.shown) + " holds UTF-8 line art (at byte " +
                                  std::to_string(f.lineArtAt) +
                                  "), which callers see as three CP437 characters: convert it with "
                                  "iconv -f UTF-8 -t CP437");
  // A caller's terminal moves down in the same column at an LF alone.
  if (f.loneLineFeedLine > 0)
    say(c, Finding::kWarning, "the template " + diagnostic::quotedText(f.shown) + " ends line " +
                                  std::to_string(f.loneLineFeedLine) +
                                  " in LF alone: a caller's terminal goes down in the same column there, so the "
                                  "lines after it come out as a staircase; save it with CR LF line ends");
  keepTemplate(c, f);
}

// Each folder value whose names a run would cut (cut_names.h), once: the
// first such name of the words given, or, without words, a value that
// leaves no room for any name (the host files' names are always known).
void warnOfCutNames(Check& c, const files::Config& config, const CommandLine& line) {
  struct Folder {
    const char* what;
    int line;
    PString dir;
    TextView names[3];
    int count;
  } folders[3] = {{"system directory", 1, dataFolder(config), {}, 0},
                  {"output directory", 3, config.outputDir, {}, 0},
                  {"template directory", 4, config.templateDir, {}, 0}};
  const PString hostNames[3] = {makeString(files::kUsersFileName), makeString(files::kCallersFileName), makeString(files::kHistoryFileName)};
  for (const PString& name : hostNames) folders[0].names[folders[0].count++] = view(name);
  bool listing = isUserListMode(line);
  if (line.parameter[1].length > 0) {
    if (!line.preview) folders[1].names[folders[1].count++] = view(line.parameter[listing ? 5 : 2]);
    for (int p = listing ? 2 : 1; p <= (listing ? 4 : 1); ++p) folders[2].names[folders[2].count++] = view(line.parameter[p]);
  }
  for (const Folder& f : folders) {
    std::string where = "the " + std::string(f.what) + " of top10.cfg (line " + std::to_string(f.line) + ")";
    const char* next = ": give top10.cfg a shorter folder value, or a relative one";
    bool warned = false;
    for (int i = 0; i < f.count && !warned; ++i) {
      if (!composedNameIsCut(f.dir, f.names[i])) continue;
      char shown[4 * 2 * 255 + 8];
      showWholeName(f.dir, f.names[i], shown, sizeof shown);
      say(c, Finding::kWarning,
          where + " makes the name " + shown + " (" + std::to_string(f.dir.length + f.names[i].length) +
              " characters), which a run cuts to its first " + std::to_string(kHostPathMax) + next);
      warned = true;
    }
    if (!warned && f.count == 0 && f.dir.length >= kHostPathMax)
      say(c, Finding::kWarning,
          where + " is " + std::to_string(f.dir.length) + " characters, so a run cuts every name made from it to its first " +
              std::to_string(kHostPathMax) + next);
  }
}

// Each folder value that names a folder but lacks the backslash that names
// are joined to it after: a run reads "templatesbulletin.ans".
void warnOfMissingBackslashes(Check& c, const files::Config& config) {
  struct Value {
    const char* what;
    const char* line;
    const PString& value;
  } values[3] = {{"system directory", "1", config.systemDir},
                 {"output directory", "3", config.outputDir},
                 {"template directory", "4", config.templateDir}};
  for (const Value& v : values) {
    if (!namesFolderWithoutBackslash(v.value)) continue;
    std::string text(reinterpret_cast<const char*>(v.value.chars), v.value.length);
    char shown[1200], joined[1200], next[1600];
    diagnostic::quoteName(text.c_str(), shown, sizeof shown);
    diagnostic::quoteName((text + "NAME").c_str(), joined, sizeof joined);
    platform::nextStep(platform::Case::kFolderWithoutBackslash, {.value = shown, .line = v.line}, next, sizeof next);
    say(c, Finding::kWarning,
        "the " + std::string(v.what) + " of top10.cfg, " + shown +
            ", names a folder but lacks its closing backslash, so a run joins names to it as " + joined + ": " + next);
  }
}

// A folder value as the names made from it start: "out/", or the current
// folder for an empty one.
std::string shownFolder(const PString& value) {
  return value.length == 0 ? std::string("the current folder") : diagnostic::quotedText(slashed(value));
}

void configured(void* user, const files::Config& config, const CommandLine& line, const platform::AccountChange& change,
                bool lineFeed) {
  Check& c = *static_cast<Check*>(user);
  c.configured = true;
  // What the check read, as a run reads it: the file, whose it is, and
  // the folders that its values make.
  char here[platform::kLinuxPathMax];
  std::string where = platform::currentFolder(here, sizeof here) ? std::string(here) + "/" : std::string();
  uint32_t owner = 0, mode = 0;
  std::string whose = platform::ownerAndMode(files::kConfigFileName, &owner, &mode) ? ", owner " + account(owner) : "";
  say(c, Finding::kNote, "read top10.cfg (" + diagnostic::quotedText(where + files::kConfigFileName) + ")" + whose);
  say(c, Finding::kNote, "its folders: the host files in " + diagnostic::quotedText(slashed(dataFolder(config))) +
                             ", outputs in " + shownFolder(config.outputDir) + ", templates in " +
                             shownFolder(config.templateDir));
  if (change.changed)
    say(c, Finding::kNote, "as root, a run takes on the account of top10.cfg's owner, " + account(change.uid) +
                               "; the check goes on as that account");
  if (lineFeed)
    say(c, Finding::kWarning, "top10.cfg ends its lines in LF alone; the programs read a line up to CR, so all of it "
                              "is one value");
  if (config.outputDir.length == 0)
    say(c, Finding::kWarning, "the output directory is empty: outputs go to the current directory");
  warnOfCutNames(c, config, line);
  warnOfMissingBackslashes(c, config);
}

void listed(void* user, int64_t records) { static_cast<Check*>(user)->listedRecords = records; }

void openToOthers(void* user, const char* walked, uint32_t owner, uint32_t mode) {
  char shownMode[8];
  std::snprintf(shownMode, sizeof shownMode, "%04o", static_cast<unsigned>(mode));
  say(*static_cast<Check*>(user), Finding::kWarning,
      diagnostic::quotedText(walked) + " is on the way to the outputs and another account may write it (owner " +
          account(owner) + ", mode " + shownMode + "): that account can replace what a run as root writes there");
}

void inPlace(void* user, const char* shown) {
  say(*static_cast<Check*>(user), Finding::kWarning,
      "the output " + diagnostic::quotedText(shown) +
          " would be written in place, since its directory takes no new file: a run stopped midway leaves it "
          "half written; let the account that runs add files there");
}

// A body without a line end: each user ends with the listing's own move
// to the next row, which cannot scroll, so on a caller's 80 x 25 screen a
// listing taller than the screen piles up on its last row.
void checkListingHeight(Check& c) {
  if (c.listedRecords < 2 || c.templatesRead < 3) return;
  const InputFacts& header = c.templates[0];
  const InputFacts& body = c.templates[1];
  const InputFacts& footer = c.templates[2];
  if (!body.read || body.lineFeeds > 0) return;
  int64_t rows = header.lineFeeds + (c.listedRecords - 1) + footer.lineFeeds + 1;
  if (rows <= 24) return;
  say(c, Finding::kWarning, "the body template " + diagnostic::quotedText(body.shown) +
                                " has no line end and the listing is " + std::to_string(rows) +
                                " rows tall: on a caller's 25-row screen the users past the last row overwrite "
                                "it; end the body with CR LF ESC[1A");
}

// What in a user record no host writes: a string whose length byte runs
// past its room, or a control byte in a name; empty when there is none.
std::string strangeField(const uint8_t* record) {
  struct Field {
    const char* what;
    files::FieldPlace place;
    bool name;
  } fields[] = {{"name", files::user_field::kName, true},
                {"text A", files::user_field::kTextA, false},
                {"text B", files::user_field::kTextB, false},
                {"pipe text", files::user_field::kPipeText, false}};
  for (const Field& f : fields) {
    uint8_t length = record[f.place.offset];
    if (length > f.place.room - 1)
      return "its " + std::string(f.what) + " says " + std::to_string(length) + " bytes, past the " +
             std::to_string(f.place.room - 1) + " of its room";
    for (unsigned i = 1; f.name && i <= length; ++i)
      if (record[f.place.offset + i] < 0x20 || record[f.place.offset + i] == 0x7F)
        return "its name holds the control byte " + std::to_string(record[f.place.offset + i]);
  }
  return "";
}

// The first and the last 100 users, as a host writes them: a file of
// records that cannot be a host's (random bytes, another file) gives a
// listing of garbage without a failure, so the check says so.
void warnOfStrangeUsers(Check& c, const files::RecordFile& users) {
  if (users.path.length == 0 || users.recordSize != files::kUserRecordSize || users.size < users.recordSize) return;
  int64_t records = users.size / users.recordSize;
  int fd = -1;
  if (platform::openWritableForReading(users.path, &fd) != 0) {
    diagnostic::clear();
    return;
  }
  int strange = 0;
  std::string first;
  uint8_t record[files::kUserRecordSize];
  for (int64_t i = 0; i < records; ++i) {
    if (i == 100 && records > 200) i = records - 100;
    size_t got = 0;
    if (platform::readAt(fd, i * users.recordSize, record, sizeof record, &got) != 0 || got != sizeof record) {
      diagnostic::clear();
      break;
    }
    std::string why = strangeField(record);
    if (why.empty()) continue;
    if (++strange == 1) first = "record " + std::to_string(i + 1) + ": " + why;
  }
  platform::closeFile(fd);
  if (strange == 0) return;
  say(c, Finding::kWarning,
      "the users file " + diagnostic::quotedText(slashed(users.path)) + " holds " + std::to_string(strange) +
          (strange == 1 ? " record" : " records") + " that no host writes (" + first +
          "): a run lists them as they are; check that it is the host's Users.dat, with bulletin-dumphost");
}

// The host files that the run read, with their records, and the output
// it prepared and did not write.
void reportWhatWasRead(Check& c, const RunStorage& s) {
  for (const files::RecordFile* f : {&s.hostFiles.users, &s.hostFiles.callers, &s.hostFiles.history}) {
    if (f->path.length == 0 || f->recordSize == 0) continue;
    int64_t records = f->size / f->recordSize;
    say(c, Finding::kNote, "read the host file " + diagnostic::quotedText(slashed(f->path)) + ": " +
                               std::to_string(records) + (records == 1 ? " record" : " records"));
  }
  if (s.output.target.shownPath[0])
    say(c, Finding::kNote, "prepared the output " + diagnostic::quotedText(s.output.target.shownPath) +
                               ", and wrote nothing");
}

}  // namespace

int runCheck(int argc, const char* const* argv, RunStorage& storage) {
  Check c{};
  c.listedRecords = -1;
  storage.probing = true;
  storage.probe = files::Probe{opened, notRead, bytes, closed, platform::OutputWatch{openToOthers, inPlace, &c}, &c};
  storage.report = ProbeReport{configured, listed, &c};
  // The preview's own addition, as its run takes it.
  bool preview = argc > 1 && std::strcmp(argv[1], "--preview") == 0;
  Failure f = runBulletin(preview ? argc - 1 : argc, preview ? argv + 1 : argv, preview, storage);
  reportWhatWasRead(c, storage);
  // The run's reason first: the look at the users notes nothing it keeps.
  if (failed(f)) {
    say(c, Finding::kFailure, diagnostic::notedReason());
  } else {
    checkListingHeight(c);
  }
  warnOfStrangeUsers(c, storage.hostFiles.users);
  std::string summary = std::to_string(c.failures) + (c.failures == 1 ? " failure, " : " failures, ") +
                        std::to_string(c.warnings) + (c.warnings == 1 ? " warning: " : " warnings: ") +
                        (c.failures ? "a run would fail with status " + std::to_string(f.number)
                                    : std::string("nothing found would make a run fail"));
  report(c, summary);
  if (c.reportLost) {
    // The verdict cannot be read: the check has failed.
    platform::message::toError(diagnostic::notedLine());
    return 1;
  }
  return c.failures == 0 ? 0 : 1;
}

}  // namespace bulletin
