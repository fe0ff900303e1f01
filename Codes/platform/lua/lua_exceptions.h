// The binding kit's exceptions. Everything the kit throws is a LuaError (a std::runtime_error
// carrying its text); native code called from scripts throws LuaError with its own text, and the
// wrappers turn it into a Lua error of the calling script.
//
//   LuaError
//   ├── LuaRunTimeError   a chunk or call failed while running
//   ├── LuaSyntaxError    a chunk did not compile
//   ├── LuaMemoryError    Lua ran out of memory
//   ├── LuaErrorError     an error was raised while handling an error
//   └── LuaTypeError      a value the kit cannot convert
//       └── TypeMismatchError   a value of another type than the one expected
//
// The four run and call errors carry the error value as text: a string as it is, a number as its
// text, anything else "Sorry, there is no additional information about this error.".
#pragma once

#include <stdexcept>
#include <string>

namespace Diluculum {

class LuaError : public std::runtime_error {
public:
    explicit LuaError(const std::string& what) : std::runtime_error(what) {}
};

class LuaRunTimeError : public LuaError {
public:
    using LuaError::LuaError;
};

class LuaSyntaxError : public LuaError {
public:
    using LuaError::LuaError;
};

class LuaMemoryError : public LuaError {
public:
    using LuaError::LuaError;
};

class LuaErrorError : public LuaError {
public:
    using LuaError::LuaError;
};

class LuaTypeError : public LuaError {
public:
    using LuaError::LuaError;
};

// "Type mismatch: '<expected>' was expected but '<found>' was found."
class TypeMismatchError : public LuaTypeError {
public:
    TypeMismatchError(const std::string& expected, const std::string& found)
        : LuaTypeError("Type mismatch: '" + expected + "' was expected but '" + found +
                       "' was found."),
          expected(expected), found(found) {}

    const std::string& expectedType() const { return expected; }
    const std::string& foundType() const { return found; }

private:
    std::string expected;
    std::string found;
};

} // namespace Diluculum
