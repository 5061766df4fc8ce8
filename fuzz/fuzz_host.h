// A small host in a temporary directory for the bulletin fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Creates the directory with top10.cfg, data\ and tpl\ and changes into it.
void enterFuzzHost();

void writeWholeFile(const char* path, const uint8_t* data, size_t size);

// Host files from bytes: each file padded with zeros to whole records and
// to the fewest records the run needs.
void writeHostFiles(const uint8_t* users, size_t usersSize, const uint8_t* callers, size_t callersSize,
                    const uint8_t* history, size_t historySize);

#include "bulletin/run.h"
#include "files/config.h"

// The storage of the target's runs, made once for every input.
bulletin::RunStorage& fuzzStorage();

// The run of bulletin mode up to its writing step, by the run's own
// steps, into the storage, without ending the process.
files::Config prepareBulletinRun(bulletin::RunStorage& storage);
void finishBulletinRun(bulletin::RunStorage& storage);
