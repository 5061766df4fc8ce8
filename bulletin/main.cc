#include "host.h"

int main(int argc, char** argv) { return runBulletin(argc, argv); }
