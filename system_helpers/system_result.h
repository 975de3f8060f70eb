#pragma once

#include <string>

// What a system call left behind: success, or the error number it set, kept as a value so that
// the caller decides what to say about it.
class [[nodiscard]] System_Result {
public:
    System_Result() = default;  // success
    // The error that errno holds now.
    static System_Result Last_Error();
    // An error of that number; 0 still counts as a failure (EIO), never as success.
    static System_Result Error(int number);

    bool Ok() const { return Number == 0; }
    int Error_Number() const { return Number; }
    // The system's own text for the error, as strerror gives it; empty on success.
    std::string Text() const;

private:
    int Number = 0;
};

// A value a system call produced, or the failure that left none.
template <class T>
struct [[nodiscard]] System_Value {
    T Value{};
    System_Result Result;
    bool Ok() const { return Result.Ok(); }
};
