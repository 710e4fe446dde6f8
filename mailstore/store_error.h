// The failure that every store operation raises; the COM layer turns it into EXCEPINFO text
// and the tool into its error message.
#pragma once

#include <exception>
#include <string>

namespace mailstore {

class StoreError : public std::exception {
public:
    explicit StoreError(std::wstring message) : message_(std::move(message)) {}
    const std::wstring& message() const { return message_; }
    const char* what() const noexcept override { return "mailstore::StoreError"; }

private:
    std::wstring message_;
};

// A StoreError whose text ends with the system's description of a Win32 error code.
[[noreturn]] void ThrowSystemError(const std::wstring& what, unsigned long code);

}  // namespace mailstore
