/*
 * Shows the current value, reads a replacement line, and touches the caller's value only once
 * every console call has succeeded.
 */
#include "setup/config_editor.h"

#include "console/text_screen.h"

namespace setup {

namespace {

constexpr uint8_t kPromptColour = 2;  // green

}  // namespace

bool editValue(console::Console& c, PString& value, bool appendBackslash) {
  console::setForeground(c, kPromptColour);
  PString answer{};
  if (!console::writeText(c, "\r") || !console::writeText(c, "Current value, ") || !console::writeText(c, view(value)) ||
      !console::writeText(c, "\r\n") || !console::writeText(c, "Enter new value:") ||
      !console::writeText(c, "\r\n") || !console::readLine(c, &answer))
    return false;
  if (answer.length > files::kConfigValueMax) answer.length = files::kConfigValueMax;
  // An empty answer keeps the old value, which still goes through the backslash step.
  if (answer.length > 0) value = answer;
  // "C:\X" becomes "C:\X\", an empty value becomes "\", and one already at kConfigValueMax stays
  // unchanged.
  if (appendBackslash && value.length < files::kConfigValueMax &&
      (value.length == 0 || value.chars[value.length - 1] != '\\'))
    appendChar(value, '\\');
  return true;
}

}  // namespace setup
