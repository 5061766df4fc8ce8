// "top10.cfg" of any bytes: loadConfig keeps its bounds, and what
// saveConfig writes loads back as the same four values.
#include <cstring>

#include "files/config.h"
#include "fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterFuzzHost();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeWholeFile("top10.cfg", data, size);
  Config first, second;
  if (failed(loadConfig(first, fuzzStorage().text))) __builtin_trap();
  for (PString Config::*field : kConfigFields) {
    const PString& v = first.*field;
    if (v.length > kConfigValueMax) __builtin_trap();
    if (std::memchr(v.chars, '\r', v.length) || std::memchr(v.chars, 0x1A, v.length)) __builtin_trap();
  }
  if (failed(saveConfig(first, fuzzStorage().output)) || failed(loadConfig(second, fuzzStorage().text))) __builtin_trap();
  for (PString Config::*field : kConfigFields)
    if (!sameString(first.*field, second.*field)) __builtin_trap();
  return 0;
}
