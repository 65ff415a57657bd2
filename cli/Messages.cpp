/*
 * Points gettext at the catalogue folder, found from the program's own location, and fills
 * numbered placeholders. StartMessages has to run before Tr, or dgettext looks in the default
 * folder.
 */
#include "Messages.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace cli {

namespace {
constexpr const char* Domain = "sheetpick-cli";
}

void StartMessages() {
    std::setlocale(LC_MESSAGES, "");
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder =
        (program.parent_path() / ".." / "share" / "locale").lexically_normal();
    ::bindtextdomain(Domain, folder.c_str());
    ::bind_textdomain_codeset(Domain, "UTF-8");
}

const char* Tr(const char* english) {
    return ::dgettext(Domain, english);
}

// Reads the text once, so braces inside an argument are copied, not expanded. With two arguments,
// {2} stays as written.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> arguments) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '{' && at + 2 < text.size() && text[at + 2] == '}' && text[at + 1] >= '0' &&
            static_cast<size_t>(text[at + 1] - '0') < arguments.size()) {
            out += *(arguments.begin() + (text[at + 1] - '0'));
            at += 3;
        } else {
            out += text[at++];
        }
    }
    return out;
}

}  // namespace cli
