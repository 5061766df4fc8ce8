#include "user_list.h"

#include <cstring>

#include "column_correction.h"
#include "host.h"
#include "path.h"
#include "records.h"

namespace {

TextReader listTemplate;
OutputFile listOutput;

// Cursor to the start of the line, then one line down.
constexpr uint8_t kEndOfUser[] = {0x1B, '[', '2', '5', '5', 'D', 0x1B, '[', '1', 'B'};

void writeField(OutputFile& out, TextView value, bool pipeCoded) {
  writeText(out, value);
  writeColumnCorrection(out, visibleLength(value, pipeCoded), CorrectionVariant::kUserList);
}

// Header and footer: copied up to their end, placeholders included.
void copyTemplate(const PString& path) {
  openText(listTemplate, path);
  while (!atPhysicalEnd(listTemplate)) {
    const uint8_t* start = listTemplate.buffer + listTemplate.pos;
    size_t length = listTemplate.filled - listTemplate.pos;
    const void* stop = std::memchr(start, kTextEnd, length);
    size_t used = stop ? static_cast<size_t>(static_cast<const uint8_t*>(stop) - start) : length;
    writeBytes(listOutput, start, used);
    listTemplate.pos += static_cast<uint32_t>(used);
    if (stop) break;
  }
  closeText(listTemplate);
}

void expandBody(const uint8_t* user) {
  bool ended = false;
  while (!ended && !atPhysicalEnd(listTemplate)) {
    size_t used = expandBodyBytes(listOutput, user, listTemplate.buffer + listTemplate.pos,
                                  listTemplate.filled - listTemplate.pos, &ended);
    listTemplate.pos += static_cast<uint32_t>(used);
  }
}

}  // namespace

size_t expandBodyBytes(OutputFile& out, const uint8_t* user, const uint8_t* bytes, size_t length, bool* ended) {
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = bytes[i];
    switch (b) {
      case kTextEnd: *ended = true; return i;
      case kPlaceName: writeField(out, userName(user), false); break;
      case kPlaceMark: writeByte(out, userMarkChar(user)); break;
      case kPlaceTextB: writeField(out, userTextB(user), false); break;
      case kPlaceTextA: writeField(out, userTextA(user), false); break;
      case kPlacePipeText: writeField(out, userPipeText(user), true); break;
      default: writeByte(out, b); break;
    }
  }
  return length;
}

void writeUserList() {
  const CommandLine& p = commandLine;
  createOutput(listOutput, composePath(config.outputDir, view(p.parameter[5])));
  copyTemplate(composePath(config.templateDir, view(p.parameter[2])));
  PString bodyPath = composePath(config.templateDir, view(p.parameter[3]));
  rewindRecordFile(usersFile);
  readNextRecord(usersFile);  // record 0 is never listed
  bool bodyOpen = false;
  while (!atEndOfRecords(usersFile)) {
    const uint8_t* user = readNextRecord(usersFile);
    if (bodyOpen) {
      closeText(listTemplate);
      reopenText(listTemplate, bodyPath);
    } else {
      openText(listTemplate, bodyPath);
      bodyOpen = true;
    }
    expandBody(user);
    writeBytes(listOutput, kEndOfUser, sizeof kEndOfUser);
  }
  if (bodyOpen) closeText(listTemplate);
  copyTemplate(composePath(config.templateDir, view(p.parameter[4])));
  closeOutput(listOutput);
}
