/*
 * Chooses between braille and ASCII cells, an explicit choice going before the locale variables,
 * and grades a cell's dot count into an ASCII character.
 */
#include "CellForm.h"

#include <bit>
#include <cctype>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

// Returns whether the locale name (language_TERRITORY.CODESET@modifier) names UTF-8 as its character set.
bool NamesUtf8(const std::string& name) {
  // Dropping '-' and '_' lets one search find every spelling: "en_US.UTF-8" becomes "enus.utf8".
  std::string lower;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower.find(".utf8") != std::string::npos;
}

}  // namespace

char AsciiCell(std::uint8_t dots) {
  const int count = std::popcount(dots);
  if (count == 0) return ' ';
  if (count <= 2) return '.';
  if (count <= 4) return ':';
  return '#';
}

CellForm CellFormOfLocale(const char* lcAll, const char* lcCtype, const char* lang) {
  // The first set value decides alone: LC_ALL "C" gives ASCII even when LANG names UTF-8.
  for (const char* value : {lcAll, lcCtype, lang})
    if (IsSet(value)) return NamesUtf8(value) ? CellForm::Braille : CellForm::Ascii;
  return CellForm::Braille;
}

CellForm ChooseCellForm(std::optional<CellForm> chosen) {
  if (chosen) return *chosen;
  return CellFormOfLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

}  // namespace platform
