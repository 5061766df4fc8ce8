// User list mode: header, the body once for every user after record 0
// with the user's fields in place of the placeholder bytes, footer.
#pragma once

#include <cstdint>

#include "bulletin/command_line.h"
#include "files/config.h"
#include "files/record_file.h"
#include "files/output_file.h"
#include "files/text_reader.h"

namespace bulletin {

constexpr uint8_t kPlaceName = 0xF1;
constexpr uint8_t kPlaceMark = 0xFA;
constexpr uint8_t kPlaceTextB = 0xFB;
constexpr uint8_t kPlaceTextA = 0xFC;
constexpr uint8_t kPlacePipeText = 0xFD;

// Expands bytes of the body template for one user. Stops before a 1Ah and
// returns the number of bytes used; *ended tells whether a 1Ah was met.
size_t expandBodyBytes(files::OutputFile& out, const uint8_t* user, const uint8_t* bytes, size_t length, bool* ended);

// Reads every user after record 0 from users, which stays open.
// The listing, through in (each template in turn) and out.
Failure writeUserList(const files::Config& config, const CommandLine& commandLine, files::RecordFile& users,
                      files::TextReader& in, files::OutputFile& out);

}  // namespace bulletin
