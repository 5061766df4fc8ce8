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
  files::Config first, second;
  if (failed(files::loadConfig(first, fuzzStorage().text))) __builtin_trap();
  for (PString files::Config::*field : files::kConfigFields) {
    const PString& v = first.*field;
    if (v.length > files::kConfigValueMax) __builtin_trap();
    if (std::memchr(v.chars, '\r', v.length) || std::memchr(v.chars, 0x1A, v.length)) __builtin_trap();
  }
  if (failed(files::saveConfig(first, fuzzStorage().output)) || failed(files::loadConfig(second, fuzzStorage().text))) __builtin_trap();
  for (PString files::Config::*field : files::kConfigFields)
    if (!sameString(first.*field, second.*field)) __builtin_trap();
  return 0;
}
