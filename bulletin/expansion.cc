/*
 * Turns a template into the bulletin in one forward pass. Plain bytes go straight to the output; a
 * percent sign hands the reader to expandCode, which takes two more characters and offers them
 * first to the history codes, then to the slot codes. Whichever knows them writes the value with
 * its column correction and returns true; if neither does, the three characters go out as text.
 * The statistics are only read here, so they must be filled before expandBulletin is called.
 */
#include "bulletin/expansion.h"

#include "bulletin/column_correction.h"
#include "bulletin/command_line.h"
#include "bulletin/next_steps.h"
#include "common/decimal.h"
#include "bulletin/history.h"
#include "files/output_file.h"
#include "bulletin/rankings.h"
#include "files/text_reader.h"

// The host's files are read and written through these.
using namespace files;

namespace bulletin {

namespace {

void writeNumberValue(OutputFile& out, int64_t value) {
  writeNumber(out, value);
  writeColumnCorrection(out, decimalWidth(value), CorrectionVariant::kBulletin);
}

void writeTextValue(OutputFile& out, TextView value, bool pipeCoded) {
  writeText(out, value);
  writeColumnCorrection(out, visibleLength(value, pipeCoded), CorrectionVariant::kBulletin);
}

// The history codes: T shows the newest record's counter, C its total.
bool writeHistoryCode(OutputFile& out, const HistoryTotals& t, uint8_t c1, uint8_t c2) {
  if (c1 != 'T' && c1 != 'C') return false;
  const HistoryCode* code = historyCodeFor(c2);
  // A digit has no entry in the table, so %T1 and %C1 return false here and reach the slot codes T
  // and C.
  if (!code) return false;
  if (c1 == 'T') writeNumberValue(out, files::historyCounter(t.newest.bytes, code->counter));
  else writeNumberValue(out, static_cast<int64_t>(t.*code->total));
  return true;
}

// "1" to "9" name slots 1 to 9 and "0" slot 10; anything else names none.
int slotOf(uint8_t rank) {
  if (rank == '0') return 10;
  if (rank >= '1' && rank <= '9') return rank - '0';
  return 0;
}

bool writeSlotCode(OutputFile& out, const Statistics& s, uint8_t c1, uint8_t c2) {
  int r = slotOf(c2);
  if (r == 0) return false;
  const uint8_t* caller = s.recentCallers[r].bytes;
  switch (c1) {
    // Each key shares its list with a name, U with N, D with H and P with A, so %U3 and %N3 show
    // the same user.
    case 'U': writeNumberValue(out, files::userKeyU(rankSlot(s.listU, r))); break;
    case 'N': writeTextValue(out, files::userName(rankSlot(s.listU, r)), false); break;
    case 'D': writeNumberValue(out, files::userKeyD(rankSlot(s.listD, r))); break;
    case 'H': writeTextValue(out, files::userName(rankSlot(s.listD, r)), false); break;
    case 'P': writeNumberValue(out, files::userKeyP(rankSlot(s.listP, r))); break;
    case 'A': writeTextValue(out, files::userName(rankSlot(s.listP, r)), false); break;
    case 'L': writeTextValue(out, files::callerName(caller), false); break;
    case 'C': writeTextValue(out, files::callerTextC(caller), false); break;
    case 'B': writeTextValue(out, files::callerTextB(caller), false); break;
    case 'E': writeTextValue(out, view(s.entryText[r]), true); break;
    case 'T': writeTextValue(out, files::callerTextT(caller), false); break;
    default: return false;
  }
  return true;
}

// After a "%": the two code characters are read with no test for a 1Ah,
// but the physical end is respected: what is not there is not invented.
void expandCode(TextReader& in, OutputFile& out, const Statistics& s) {
  uint8_t code[3] = {'%', 0, 0};
  for (int i = 1; i < 3; ++i) {
    if (atPhysicalEnd(in)) {
      writeBytes(out, code, static_cast<size_t>(i));
      return;
    }
    // Stored in upper case, so %u1 works as %U1, but an unknown %zz also goes out as %ZZ.
    code[i] = upperChar(readByte(in));
  }
  if (writeHistoryCode(out, s.historyTotals, code[1], code[2])) return;
  if (writeSlotCode(out, s, code[1], code[2])) return;
  // Both characters are used up even when one is a percent sign: %%U1 gives %%U and then a plain
  // 1.
  writeBytes(out, code, 3);
}

}  // namespace

Failure expandBulletin(const files::Config& config, const CommandLine& commandLine, const Statistics& statistics,
                       TextReader& bulletinTemplate, OutputFile& bulletinOutput) {
  // The template is opened first, so when that fails no output is created.
  RETURN_IF_FAILED(openTemplate(bulletinTemplate, config, view(commandLine.parameter[1])));
  RETURN_IF_FAILED(sayIfOutputCut(createOutput(bulletinOutput, outputPath(config, commandLine, 2)), config, commandLine, 2));
  while (!hasFailed(bulletinOutput) && !atTextEnd(bulletinTemplate)) {
    uint8_t ch = readByte(bulletinTemplate);
    if (ch == '%') expandCode(bulletinTemplate, bulletinOutput, statistics);
    else writeByte(bulletinOutput, ch);
  }
  // The output's failure came first; a read that failed ended the template.
  if (hasFailed(bulletinOutput)) return bulletinOutput.failure;
  // Tested before the ending is written: a template cut short by a failed read gets no %PA.
  RETURN_IF_FAILED(bulletinTemplate.failure);
  writeBytes(bulletinOutput, "%PA", 3);
  RETURN_IF_FAILED(closeText(bulletinTemplate));
  return closeOutput(bulletinOutput);
}

}  // namespace bulletin
