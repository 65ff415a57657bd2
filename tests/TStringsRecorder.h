#pragma once
// A scale list for tests: keeps a copy of every name the library appends.

#include <string>
#include <vector>

#include "TStrings.h"

class TStringsRecorder : public TStrings {
public:
    int Add(const std::string& S) override {
        Items.push_back(S);
        return static_cast<int>(Items.size()) - 1;
    }
    std::vector<std::string> Items;
};
