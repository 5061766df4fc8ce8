#include "common/config.h"

#include "common/output_file.h"
#include "common/platform.h"
#include "common/text_reader.h"

// The host's files are read and written through these.
using namespace files;

namespace {

constexpr uint16_t kSourceFile = 0x0105;

const PString kConfigName = makeString(kConfigFileName);

// One line: up to 80 characters, the rest of the line skipped; the line
// end (CR, and an LF right after it) consumed. A 1Ah is never consumed,
// so every later value reads as empty.
void readValue(TextReader& in, PString& value) {
  clearString(value);
  while (!atTextEnd(in) && peekByte(in) != '\r') {
    if (value.length == kConfigValueMax) {
      readByte(in);  // beyond the 80th character: dropped
      continue;
    }
    appendChar(value, readByte(in));
  }
  if (peekByte(in) == '\r') {
    readByte(in);
    if (peekByte(in) == '\n') readByte(in);
  }
}

TextReader configReader;
OutputFile configWriter;

// The four values from configReader, which is then closed.
Failure readValues(Config& config) {
  for (PString Config::*field : kConfigFields) readValue(configReader, config.*field);
  RETURN_IF_FAILED(configReader.failure);
  return closeText(configReader);
}

}  // namespace

Failure loadConfig(Config& config, platform::AccountChange* change) {
  config = Config{};
  RETURN_IF_FAILED(openText(configReader, kConfigName));
  if (change) {
    // Before anything else is opened: every later path is the file's choice.
    if (int err = platform::takeOnOwner(configReader.fd, kConfigFileName, change)) {
      closeText(configReader);
      return FAILURE_HERE(err);
    }
  }
  return readValues(config);
}

Failure loadConfigFrom(Config& config, int fd) {
  config = Config{};
  startText(configReader, fd, true);
  return readValues(config);
}

Failure saveConfig(const Config& config) {
  RETURN_IF_FAILED(createOutput(configWriter, kConfigName));
  for (PString Config::*field : kConfigFields) {
    writeText(configWriter, view(config.*field));
    writeBytes(configWriter, "\r\n", 2);
  }
  return closeOutput(configWriter);
}
