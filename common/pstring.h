// Length-prefixed 8-bit string: one length byte and up to 255 characters,
// held inline so that no string ever touches the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

struct PString {
  uint8_t length;
  uint8_t chars[255];
};

// A read-only view of characters inside a record or a PString.
struct TextView {
  const uint8_t* chars;
  uint8_t length;
};

inline TextView view(const PString& s) { return TextView{s.chars, s.length}; }

inline std::string_view asStringView(const PString& s) {
  return std::string_view(reinterpret_cast<const char*>(s.chars), s.length);
}

inline void clearString(PString& s) { s.length = 0; }

// Appends as many bytes as fit in 255 characters and drops the rest.
inline void appendBytes(PString& s, const void* bytes, size_t count) {
  size_t room = 255u - s.length;
  if (count > room) count = room;
  if (count == 0) return;
  std::memcpy(s.chars + s.length, bytes, count);
  s.length = static_cast<uint8_t>(s.length + count);
}

inline void appendText(PString& s, std::string_view text) {
  appendBytes(s, text.data(), text.size());
}

inline bool appendChar(PString& s, uint8_t c) {
  if (s.length == 255) return false;
  s.chars[s.length++] = c;
  return true;
}

inline PString makeString(std::string_view text) {
  PString s{};
  appendText(s, text);
  return s;
}

inline bool sameText(TextView a, TextView b) {
  return a.length == b.length && std::memcmp(a.chars, b.chars, a.length) == 0;
}

inline bool sameString(const PString& a, const PString& b) {
  return sameText(view(a), view(b));
}

// Upper-cases a to z only; every other byte stays as it is.
inline uint8_t upperChar(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

inline PString upperString(TextView s) {
  PString out{};
  out.length = s.length;
  for (unsigned i = 0; i < s.length; ++i) out.chars[i] = upperChar(s.chars[i]);
  return out;
}
