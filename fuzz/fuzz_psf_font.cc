// Any bytes read as a console font: a PSF 1 or 2 header with any sizes and
// any Unicode table is taken or refused, never read past its end.
#include "common/diagnostic.h"
#include "render/psf_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static render::PsfFont font;
  render::parsePsfFont(font, data, size, "fuzz.psf");
  diagnostic::clear();
  return 0;
}
