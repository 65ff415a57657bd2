#include "ReaderText.h"

#include "CodePage.h"
#include "CoordinateReader.h"

namespace sheetpick::reading {

std::string Quote(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += EscapeControls(text);
    quoted += '"';
    return quoted;
}

void Fail(const std::string& message) {
    throw ReadError(message);
}

}  // namespace sheetpick::reading
