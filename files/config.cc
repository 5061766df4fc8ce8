#include "files/config.h"

#include "platform/advice.h"

#include <cstdio>

#include "common/diagnostic.h"
#include "files/output_file.h"
#include "platform/program_info.h"
#include "platform/input.h"
#include "platform/account.h"
#include "files/text_reader.h"

// The host's files are read and written through these.
namespace files {

namespace {

constexpr uint16_t kSourceFile = 0x0105;

// The four values from in, which is then closed.
Failure readValues(Config& config, TextReader& in, bool* lineFeed) {
  bool anyLineFeed = false;
  for (PString Config::*field : kConfigFields) {
    PString& value = config.*field;
    ConfigLine line = readConfigLine(in, false, value.chars, kConfigValueMax);
    value.length = static_cast<uint8_t>(line.length);
    anyLineFeed = anyLineFeed || line.lineFeed;
  }
  if (lineFeed) *lineFeed = anyLineFeed;
  RETURN_IF_FAILED(in.failure);
  return closeText(in);
}

}  // namespace

ConfigLine readConfigLine(TextReader& in, bool pastTextEnd, uint8_t* to, size_t room) {
  ConfigLine line{0, false};
  while (!(pastTextEnd ? atPhysicalEnd(in) : atTextEnd(in)) && peekByte(in) != '\r') {
    uint8_t b = readByte(in);
    if (b == '\n') line.lineFeed = true;
    if (line.length < room) to[line.length++] = b;  // beyond the room: dropped
  }
  if (peekByte(in) == '\r') {
    readByte(in);
    if (peekByte(in) == '\n') readByte(in);
  }
  return line;
}

void writeConfigLines(OutputFile& out, const std::string_view (&values)[4]) {
  for (std::string_view value : values) {
    writeBytes(out, value.data(), value.size());
    writeBytes(out, "\r\n", 2);
  }
}

namespace {

// The take-on of "top10.cfg"'s owner, judged on the opened file before a
// FIFO's writer is waited for or a byte is read, in a probe as in a run.
struct TakeOn {
  platform::AccountChange* change;
  int refused;  // the status of a refusal, 0 when taken on
};

int takeOnConfigOwner(void* user, int fd, int folderFd) {
  TakeOn& t = *static_cast<TakeOn*>(user);
  // Before anything else is opened: every later path is the file's choice.
  t.refused = platform::takeOnOwner(fd, folderFd, kConfigFileName, t.change);
  return t.refused;
}

}  // namespace

Failure loadConfig(Config& config, TextReader& in, platform::AccountChange* change, bool* lineFeed) {
  config = Config{};
  TakeOn takeOn{change, 0};
  const platform::OpenJudge judge{takeOnConfigOwner, &takeOn};
  Failure opened = openText(in, makeString(kConfigFileName), change ? &judge : nullptr);
  if (opened.number == kFileNotFound) {
    // The one reason line says what to do.
    char next[400], reason[600];
    platform::nextStep(platform::Case::kNoConfig, {.examples = platform::examplesDirectory()}, next, sizeof next);
    std::snprintf(reason, sizeof reason, "No such file or directory: %s", next);
    diagnostic::note("open", kConfigFileName, 0, reason);
  }
  if (takeOn.refused) return FAILURE_HERE(takeOn.refused);
  RETURN_IF_FAILED(opened);
  bool lineFeeds = false;
  RETURN_IF_FAILED(readValues(config, in, &lineFeeds));
  config.lineFeeds = lineFeeds;
  if (lineFeed) *lineFeed = lineFeeds;
  return kSucceeded;
}

Failure saveConfig(const Config& config, OutputFile& out) {
  RETURN_IF_FAILED(createOutput(out, makeString(kConfigFileName)));
  std::string_view values[4];
  for (size_t k = 0; k < 4; ++k) values[k] = asStringView(config.*kConfigFields[k]);
  writeConfigLines(out, values);
  return closeOutput(out);
}

}  // namespace files
