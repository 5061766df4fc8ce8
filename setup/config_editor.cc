#include "setup/config_editor.h"

#include "console/text_screen.h"

namespace {

constexpr uint8_t kPromptColour = 2;  // green

}  // namespace

bool editValue(PString& value, bool appendBackslash) {
  console::setForeground(kPromptColour);
  PString answer{};
  if (!console::writeText("\r") || !console::writeText("Current value, ") || !console::writeText(view(value)) ||
      !console::writeText("\r\n") || !console::writeText("Enter new value:") || !console::writeText("\r\n") ||
      !console::readLine(&answer))
    return false;
  if (answer.length > kConfigValueMax) answer.length = kConfigValueMax;
  if (answer.length > 0) value = answer;
  if (appendBackslash && value.length < kConfigValueMax &&
      (value.length == 0 || value.chars[value.length - 1] != '\\'))
    appendChar(value, '\\');
  return true;
}
