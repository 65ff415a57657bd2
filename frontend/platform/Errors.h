#pragma once
// The errors the program raises itself; the error box shows their message.

#include <stdexcept>

// A text that is not a number.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be created.
class EFCreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write that stopped short.
class EWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
