#pragma once
// The string list that the sheet index appends sheet names to. The host owns
// the list; the library calls nothing on it but Add.

#include <string>

class TStrings {
public:
    virtual ~TStrings() = default;
    // Appends one entry; S is valid only during the call and must be copied.
    virtual int Add(const std::string& S) = 0;
};
