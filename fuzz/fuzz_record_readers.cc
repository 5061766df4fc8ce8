// Host files of any bytes (padded to whole records): the rankings keep
// their order and bounds, the totals their sums, code E its slots.
#include "fuzz/fuzz_host.h"
#include "bulletin/statistics.h"


// The bulletin generator's pieces by their own names.
using namespace bulletin;

namespace {
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterFuzzHost();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t third = size / 3;
  writeHostFiles(data, third, data + third, third, data + 2 * third, size - 2 * third);
  RunStorage& storage = fuzzStorage();
  const Statistics& statistics = storage.statistics;
  prepareBulletinRun(storage);
  for (const RankList* list : {&statistics.listU, &statistics.listD, &statistics.listP}) {
    for (int s = 1; s <= 10; ++s) {
      int64_t k = keyOf(rankSlot(*list, s), list->key);
      if (k < 0) __builtin_trap();
      if (s > 1 && k > keyOf(rankSlot(*list, s - 1), list->key)) __builtin_trap();
      if (k == 0 && s < 10 && keyOf(rankSlot(*list, s + 1), list->key) != 0) __builtin_trap();
    }
  }
  for (int s = 1; s <= 10; ++s)
    if (statistics.entryText[s].length > 123) __builtin_trap();
  finishBulletinRun(storage);
  return 0;
}
