#pragma once
#include <stdexcept>
#include <string>

namespace morv {

// Base of every exception the system raises; carries an English message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    // Class name as shown by the console's exception display.
    virtual const char* ClassName() const { return "Exception"; }
};

#define MORV_DECLARE_EXCEPTION(Name)                                        \
    class Name : public ::morv::Exception {                                  \
    public:                                                                  \
        using ::morv::Exception::Exception;                                  \
        const char* ClassName() const override { return #Name; }             \
    };

// Error texts that several units raise.
inline constexpr const char* kInvalidTypeCastText = "Invalid type cast";
inline constexpr const char* kStreamReadErrorText = "Stream read error";
inline constexpr const char* kCouldNotOpenFileText = "Could not open file";
inline constexpr const char* kCouldNotReadFileText = "Could not read file";
// "List index out of bounds (<index>)"
std::string ListIndexOutOfBoundsText(long long index);

// A file that cannot be opened, for reading or writing ("Unable to open file \"<path>\"").
MORV_DECLARE_EXCEPTION(EFileOpenError)

}  // namespace morv
