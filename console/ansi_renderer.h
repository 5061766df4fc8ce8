// Draws an ANSI screen file on the console: character bytes go straight
// into cells; ESC [ sequences move the cursor, clear, set colours and sound
// a tone. The screen never scrolls.
#pragma once

#include <cstdint>

#include "common/pstring.h"

// The bytes of the file drawn last that the drawing has used.
int64_t bytesConsumed();

void resetDrawing();

// Draws the file, whose size the directory search reported; a failed open,
// read or close ends the program.
void drawFile(const PString& name, int32_t size);

// Draws bytes held in memory, as drawFile draws a file (for tests and
// fuzzing); pipeCodes as for drawStream.
void drawBytes(const uint8_t* bytes, int32_t size, bool pipeCodes = false);

// Draws everything an open file or pipe gives, as drawFile draws a file
// of that size. With pipeCodes, "|" and two digits 00 to 15 set the
// foreground and 16 to 23 the background, taking no column, as the host
// shows its bulletins; any other "|" is drawn.
void drawStream(int fd, bool pipeCodes);


