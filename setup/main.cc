#include "config.h"

int main() {
  Config config = loadConfig();
  (void)config;
  return 0;
}
