#pragma once
// Records every call the program makes into the sheet index, then passes it
// on to the real library unchanged.
//
// The test program defines the four exported names itself, so the windows'
// calls bind to these definitions; each forwards to the library's own
// function, found behind it with dlsym(RTLD_NEXT).

#include <functional>
#include <string>
#include <vector>

// One line per call: "Clear", "AddLine 135423 200720 135423 200720",
// "Fill", "SetProection 1"; coordinates in their shortest exact form.
std::vector<std::string>& LibraryCalls();

// Runs before each recorded call is passed on, with its line.
extern std::function<void(const std::string&)> BeforeLibraryCall;
