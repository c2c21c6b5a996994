#pragma once
// How a picture's cells of 2 by 4 dots are printed: as braille characters
// (UTF-8), or in plain ASCII for a character set without them, one character
// a cell that tells how many of its dots are set.

#include <cstdint>
#include <optional>

namespace platform {

enum class CellForm { Braille, Ascii };

// Returns the ASCII character of a cell: ' ' for no dot, '.' for one or two,
// ':' for three or four, '#' for five or more.
char AsciiCell(std::uint8_t dots);

// Returns the form the locale's character set shows, from the values of
// LC_ALL, LC_CTYPE and LANG (null or empty for unset; the first set one
// counts): braille for a UTF-8 character set, ASCII for any other. With none
// of them set the form is braille.
CellForm CellFormOfLocale(const char* lcAll, const char* lcCtype, const char* lang);

// Returns the form to print in: the one chosen, else the environment's locale's.
CellForm ChooseCellForm(std::optional<CellForm> chosen);

}  // namespace platform
