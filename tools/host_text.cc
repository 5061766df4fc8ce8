/*
 * Turns lines of text into fixed-size binary records and back, driven by tables that give each
 * field a name, kind, offset and room. parseHost cuts the text into lines, parseLine picks the
 * record kind by keyword, and parseRecord splits the rest into name=value pairs and stores each at
 * its field's offset. describeRecord walks the same tables the other way and writes nonzero bytes
 * that no field accounts for as byte@ items. Failures come back as false with a message in the
 * caller's string; nothing is kept between calls.
 */
#include "tools/host_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "files/config.h"
#include "common/diagnostic.h"
#include "common/quoted_text.h"
#include "files/records.h"

namespace tools {

// The bulletin generator's pieces by their own names.
using namespace files;

namespace {

constexpr FieldSpec field(const char* name, FieldSpec::Kind kind, files::FieldPlace place) {
  return FieldSpec{name, kind, place.offset, place.room};
}
// A HistoryCounter value is itself the counter's byte offset in the record.
constexpr FieldSpec counter(const char* name, files::HistoryCounter at) { return FieldSpec{name, FieldSpec::kU16, at, 2}; }

// The record layout comes from records.h; here only the names and kinds.
const FieldSpec kUserFields[] = {
    field("name", FieldSpec::kString, files::user_field::kName),
    field("textA", FieldSpec::kString, files::user_field::kTextA),
    field("textB", FieldSpec::kString, files::user_field::kTextB),
    field("pipeText", FieldSpec::kString, files::user_field::kPipeText),
    field("markChar", FieldSpec::kByte, files::user_field::kMarkChar),
    field("keyU", FieldSpec::kS32, files::user_field::kKeyU),
    field("keyD", FieldSpec::kS32, files::user_field::kKeyD),
    field("keyP", FieldSpec::kU16, files::user_field::kKeyP),
};
const FieldSpec kCallerFields[] = {
    field("callerName", FieldSpec::kString, files::caller_field::kName),
    field("callerTextC", FieldSpec::kString, files::caller_field::kTextC),
    field("callerTextB", FieldSpec::kString, files::caller_field::kTextB),
    field("callerTextT", FieldSpec::kString, files::caller_field::kTextT),
};
const FieldSpec kHistoryFields[] = {
    counter("counterA", files::kCounterA), counter("counterC", files::kCounterC), counter("counterN", files::kCounterN),
    counter("counterP", files::kCounterP), counter("counterE", files::kCounterE), counter("counterF", files::kCounterF),
    counter("counterU", files::kCounterU), counter("counterD", files::kCounterD),
};

// Reads a quoted string at text[i] (the opening quote); moves i past it.
bool readQuoted(const std::string& text, size_t& i, std::string& out, std::string& error) {
  ++i;
  out.clear();
  while (i < text.size() && text[i] != '"') {
    char c = text[i++];
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the very last character ends up in the unterminated case below.
    if (i >= text.size()) break;
    char e = text[i++];
    switch (e) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 'e': out += '\x1b'; break;
      case 'x': {
        // The length test comes first so that neither digit is looked up beyond the text.
        if (i + 2 > text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
          error = "\\x needs two hex digits";
          return false;
        }
        // Exactly two digits are taken, so \x41B gives 'A' followed by a plain 'B'.
        out += static_cast<char>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16));
        i += 2;
        break;
      }
      // This covers \" and \\, and makes an unlisted escape stand for its own character.
      default: out += e; break;
    }
  }
  if (i >= text.size()) {
    error = "unterminated string";
    return false;
  }
  ++i;
  return true;
}

// Splits "a=1 b="x y" c=3" into name/value pairs; values keep their quotes' content.
struct Pair {
  std::string name, value;
  bool quoted;
};

// Walks the text with one index that readQuoted also advances. Pairs found before an error stay in
// the list, and duplicates are kept in their order, so the caller decides which one counts.
bool splitPairs(const std::string& text, std::vector<Pair>& pairs, std::string& error) {
  size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) return true;
    // The name runs up to the next '=', blanks included: "a b=1" gives the name "a b", which the
    // callers then refuse as unknown.
    size_t eq = text.find('=', i);
    if (eq == std::string::npos) {
      error = "expected name=value at " + diagnostic::quotedName(text.substr(i));
      return false;
    }
    Pair p{text.substr(i, eq - i), "", false};
    i = eq + 1;
    if (i < text.size() && text[i] == '"') {
      p.quoted = true;
      if (!readQuoted(text, i, p.value, error)) return false;
    } else {
      // An unquoted value stops at the first blank and may be empty, as in "a= b=2"; backslashes
      // in it are kept as they are.
      size_t end = text.find_first_of(" \t", i);
      if (end == std::string::npos) end = text.size();
      p.value = text.substr(i, end - i);
      i = end;
    }
    pairs.push_back(p);
  }
}

// Base 0 lets the prefix choose: 16, 0x10 and 020 all give sixteen. The whole string must be used
// up, so "12x" fails. An empty string needs its own test, because strtoll would stop at once on
// the terminator and look successful.
bool parseNumber(const std::string& s, long long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would be
  // taken for a failure.
  errno = 0;
  v = std::strtoll(s.c_str(), &end, 0);
  return *end == '\0' && errno == 0;
}

// A number must fit its field: a byte, an unsigned 16-bit counter, or a
// 32-bit key given signed or as its unsigned bit pattern.
bool fitsField(FieldSpec::Kind kind, long long v) {
  switch (kind) {
    case FieldSpec::kByte: return v >= 0 && v <= 255;
    case FieldSpec::kU16: return v >= 0 && v <= 65535;
    case FieldSpec::kS32: return v >= -2147483648LL && v <= 4294967295LL;
    default: return true;
  }
}

// Stores the low byte first whatever the machine's byte order: 0x1234 becomes 34 12.
void put16(uint8_t* p, unsigned v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

// parseLine stores the value named by entry k in config[k], and finishHost passes them on by the
// same index, so this order must match that of the writer.
const char* const kConfigNames[4] = {"systemDir", "extraValue", "outputDir", "templateDir"};

// The last number must equal the length of the field table, since parsing and describing both loop
// up to it. Kinds are told apart by the address of these objects, so a copy would not be
// recognised.
const RecordKind kUserKind = {"user", files::kUsersFileName, files::kUserRecordSize, kUserFields, 8};
const RecordKind kCallerKind = {"caller", files::kCallersFileName, files::kCallerRecordSize, kCallerFields, 4};
const RecordKind kHistoryKind = {"history", files::kHistoryFileName, files::kHistoryRecordSize, kHistoryFields, 8};

// Escapes what readQuoted would otherwise misread, so the text stays on one line of printable
// ASCII. A carriage return comes out as \x0D, which reads back to the same byte as \r.
std::string quoteBytes(const uint8_t* bytes, size_t length) {
  std::string out = "\"";
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = bytes[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

// Starts from an all-zero record and applies the pairs from left to right, so a later pair
// overwrites what an earlier one stored. On false, bytes may be partly filled.
bool parseRecord(const RecordKind& kind, const std::string& fields, std::vector<uint8_t>& bytes, std::string& error,
                 bool checkRooms) {
  bytes.assign(kind.size, 0);
  std::vector<Pair> pairs;
  if (!splitPairs(fields, pairs, error)) return false;
  for (const Pair& p : pairs) {
    // Tested before the field names, so a raw byte can be set anywhere in the record, even inside
    // a named field.
    if (p.name.rfind("byte@", 0) == 0) {
      long long offset, value;
      if (!parseNumber(p.name.substr(5), offset) || !parseNumber(p.value, value) || offset < 0 ||
          offset >= static_cast<long long>(kind.size) || !fitsField(FieldSpec::kByte, value)) {
        error = "bad " + diagnostic::quotedText(p.name);
        return false;
      }
      bytes[static_cast<size_t>(offset)] = static_cast<uint8_t>(value);
      continue;
    }
    const FieldSpec* f = nullptr;
    for (unsigned k = 0; k < kind.fieldCount; ++k)
      if (p.name == kind.fields[k].name) f = &kind.fields[k];
    if (!f) {
      error = "unknown field " + diagnostic::quotedName(p.name) + " for " + kind.keyword;
      return false;
    }
    uint8_t* at = bytes.data() + f->offset;
    if (f->kind == FieldSpec::kString) {
      // The room includes the length byte, so a room of 31 holds 30 characters.
      if (checkRooms && p.value.size() > f->room - 1) {
        error = diagnostic::quotedText(p.name) + " holds at most " + std::to_string(f->room - 1) + " characters, not " +
                std::to_string(p.value.size());
        return false;
      }
      // Without checkRooms a string may run over the fields after it, but its length must still
      // fit one byte and its end must stay within the record. At offset 10, five characters take
      // bytes 10 to 15 and need a record of at least 16.
      if (p.value.size() > 255 || f->offset + 1 + p.value.size() > kind.size) {
        error = "string too long for " + diagnostic::quotedText(p.name);
        return false;
      }
      // The length goes in front and no terminator follows; bytes after the text keep what they
      // had.
      at[0] = static_cast<uint8_t>(p.value.size());
      std::memcpy(at + 1, p.value.data(), p.value.size());
      continue;
    }
    long long v;
    // A quoted single character stands for its code: "5" stores 53, while an unquoted 5 stores 5.
    if (f->kind == FieldSpec::kByte && p.quoted && p.value.size() == 1) v = static_cast<uint8_t>(p.value[0]);
    else if (!parseNumber(p.value, v)) {
      error = "bad number for " + diagnostic::quotedText(p.name);
      return false;
    }
    if (!fitsField(f->kind, v)) {
      error = "number out of range for " + diagnostic::quotedText(p.name) + ": " + diagnostic::quotedText(p.value);
      return false;
    }
    if (f->kind == FieldSpec::kByte) at[0] = static_cast<uint8_t>(v);
    if (f->kind == FieldSpec::kU16) put16(at, static_cast<unsigned>(v));
    if (f->kind == FieldSpec::kS32) {
      // The conversion wraps modulo 2^32, so -2 and 4294967294 both become FE FF FF FF.
      uint32_t u = static_cast<uint32_t>(v);
      put16(at, u & 0xFFFF);
      put16(at + 2, u >> 16);
    }
  }
  return true;
}

// bytes must hold at least kind.size bytes. The byte@ items come last because parseRecord applies
// pairs in order, and they have to override the fields written before them.
std::string describeRecord(const RecordKind& kind, const uint8_t* bytes) {
  std::string line = kind.keyword;
  // Marks the bytes that the named fields already reproduce; the final loop writes out the rest.
  std::vector<bool> covered(kind.size, false);
  for (unsigned k = 0; k < kind.fieldCount; ++k) {
    const FieldSpec& f = kind.fields[k];
    const uint8_t* at = bytes + f.offset;
    line += ' ';
    line += f.name;
    line += '=';
    if (f.kind == FieldSpec::kString) {
      unsigned length = at[0];
      if (length <= f.room - 1) {
        line += quoteBytes(at + 1, length);
        // Only the length byte and the text in use are marked, so nonzero leftovers behind a short
        // string still appear as byte@ items.
        for (unsigned i = 0; i <= length; ++i) covered[f.offset + i] = true;
      } else {
        line += "\"\"";  // an overlong length byte is shown raw below
      }
      continue;
    }
    long long v = at[0];
    if (f.kind == FieldSpec::kU16) v = files::readU16(at);
    if (f.kind == FieldSpec::kS32) v = files::readS32(at);
    line += std::to_string(v);
    for (unsigned i = 0; i < f.room; ++i) covered[f.offset + i] = true;
  }
  // Zero bytes can be left out because parseRecord starts from a zeroed record.
  for (unsigned i = 0; i < kind.size; ++i)
    if (!covered[i] && bytes[i] != 0) line += " byte@" + std::to_string(i) + "=" + std::to_string(bytes[i]);
  return line;
}

// record is filled only for a user, caller or history line and otherwise left as it was, so look
// at parsed before using it. Config values that a line does not name keep what earlier lines gave
// them.
bool parseLine(const std::string& text, ParsedLine& parsed, std::vector<uint8_t>& record, std::string (&config)[4],
               std::string& why, bool checkRooms) {
  parsed = ParsedLine{nullptr, false};
  std::string_view line = text;
  // Lines are split at '\n' alone, so text with CR LF line ends still carries the '\r' here.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos || line[start] == '#') return true;
  size_t end = line.find_first_of(" \t", start);
  std::string keyword(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  std::string rest(end == std::string_view::npos ? std::string_view() : line.substr(end));
  if (keyword == "config") {
    parsed.isConfig = true;
    std::vector<Pair> pairs;
    // Pairs read before a syntax error are still stored below, so config may have changed even
    // when the result is false.
    bool ok = splitPairs(rest, pairs, why);
    for (const Pair& p : pairs) {
      bool known = false;
      for (int k = 0; k < 4; ++k)
        if (p.name == kConfigNames[k]) config[k] = p.value, known = true;
      if (!known) ok = false, why = "unknown config value " + diagnostic::quotedName(p.name);
    }
    return ok;
  }
  parsed.kind = keyword == "user"     ? &kUserKind
                : keyword == "caller" ? &kCallerKind
                : keyword == "history" ? &kHistoryKind
                                       : nullptr;
  if (!parsed.kind) {
    why = "unknown line kind " + diagnostic::quotedName(keyword);
    return false;
  }
  return parseRecord(*parsed.kind, rest, record, why, checkRooms);
}

// Stops at the first bad line. By then host already holds the earlier lines, and perhaps the bad
// line's partial record, so use it only on true.
bool parseHost(const std::string& text, HostDescription& host, std::string& error, bool checkRooms) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in a message matches the line in an editor.
    ++number;
    ParsedLine parsed;
    std::vector<uint8_t> bytes;
    std::string why;
    bool ok = parseLine(line, parsed, bytes, host.config, why, checkRooms);
    if (parsed.isConfig) host.hasConfig = true;
    if (parsed.kind) {
      auto& list = parsed.kind == &kUserKind ? host.users : parsed.kind == &kCallerKind ? host.callers : host.history;
      list.push_back(std::move(bytes));
    }
    if (!ok) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace tools
