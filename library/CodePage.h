#pragma once
// The two code pages of the system: UTF-8, which every outside text is
// expected in, and code page 1251, in which the tree spells sheet names and
// the list file is written. The one converter between them for the whole
// tree, and the small text tools that stand on it.
//
// UTF-8 is read strictly: overlong forms, surrogates, values past U+10FFFF
// and cut-off sequences are not UTF-8.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sheetpick {

bool IsValidUtf8(std::string_view text);

// Appends code page 1251 text as UTF-8. The one byte 1251 leaves undefined
// (98) becomes "?".
void AppendUtf8FromCp1251(std::string& out, std::string_view cp1251);
// The same into memory at `at`, which must have room for 3 bytes a byte and
// 3 more (it stores 4 bytes at a time); returns the end of what it wrote.
char* WriteUtf8FromCp1251(char* at, std::string_view cp1251);
std::string Utf8FromCp1251(std::string_view cp1251);

// Appends UTF-8 text in code page 1251; a character 1251 cannot hold, and
// every byte that starts no UTF-8 character, becomes "?".
void AppendCp1251FromUtf8(std::string& out, std::string_view utf8);
std::string Cp1251FromUtf8(std::string_view utf8);

// Text that may come in either code page, in code page 1251: valid UTF-8 is
// converted, anything else is taken as 1251 already.
std::string Cp1251FromEither(std::string_view text);

// Text to be quoted in a message, with its control characters written as
// escapes, so that nothing from the input reaches a terminal raw: \t \r \n,
// \x1b for the other C0 bytes and DEL, \u0085 for the C1 controls of UTF-8.
// Everything else, bytes that start no UTF-8 character included, stays.
std::string EscapeControls(std::string_view text);

// A sheet name as people type it, spelled as the tree spells it (code page
// 1251), for the name reader to take apart: the text is read as UTF-8 or as
// 1251; the dashes U+2010..U+2015 and the minus sign U+2212 between parts
// become "-"; letters take the case and the alphabet of their place (the row
// letter Latin capital, a Cyrillic look-alike such as М К О Р Н Т Е С А В Х
// included; Roman numerals Latin capitals; quadrant letters Cyrillic, capital
// at 1:500 000 and 1:50 000, small at 1:25 000, a Latin A or a standing for
// А or а, which it is both by its look and as transliterated; a Latin B is
// В by its look but Б as transliterated, and stays as written). What cannot
// be a name is left for the reader to refuse, as written.
//   "n-37-4-в-a-4" -> "N-37-4-В-а-4"   "М–38-ii" -> "M-38-II"
std::string SheetNameSpelling(std::string_view name);

// Whether `token` begins a sheet's name: a row letter (ASCII, code page 1251
// or UTF-8, look-alikes included), then a hyphen, a dash or a minus sign.
bool BeginsName(std::string_view token);

// The names on a line of names, apart at blanks and at commas, joined names
// of sheets as issued kept whole: a part after a comma that does not begin a
// name of its own (a row letter, then a dash) goes on with the name before
// it, and a southern mark standing apart belongs to the name before it. Each
// name as written on the line:
// "N-37, M-38 K-37" -> "N-37" "M-38" "K-37";
// "P-47, 48 T-45-А,Б,46-А,Б (ЮП)" -> "P-47, 48" "T-45-А,Б,46-А,Б (ЮП)".
std::vector<std::string_view> SheetNamesOnLine(std::string_view line);

}  // namespace sheetpick
