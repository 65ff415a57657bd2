#pragma once
// The tool's messages in the user's language, through gettext: catalogues
// of the domain "sheetpick-cli", chosen by LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG as GNU programs do; English where none applies.

#include <initializer_list>
#include <string>
#include <string_view>

namespace cli {

// Binds the catalogues (beside the program: ../share/locale) and takes the
// locale's messages category; numbers and character classes stay "C".
void StartMessages();

// The message `english` in the user's language.
const char* Tr(const char* english);

// A message kept in English where it is defined and given to Tr where it is
// said: marked for the catalogues all the same.
constexpr const char* Marked(const char* english) {
    return english;
}

// `text` with {0}, {1}, ... replaced by the arguments in turn.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> arguments);

}  // namespace cli
