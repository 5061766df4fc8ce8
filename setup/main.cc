#include "config_editor.h"

int main() { return runSetup(); }
