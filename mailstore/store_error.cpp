/*
 * Throws a StoreError that joins the caller's text with the system's description of a Win32 error
 * code.
 */
#include "mailstore/store_error.h"

#include <windows.h>

namespace mailstore {

void ThrowSystemError(const std::wstring& what, unsigned long code) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = n ? std::wstring(text, n) : L"error " + std::to_wstring(code);
    if (text) LocalFree(text);
    // Trailing breaks, spaces and full stops are dropped, so "Denied.\r\n" becomes "Denied" before
    // the single "." is added.
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ' || reason.back() == L'.'))
        reason.pop_back();
    throw StoreError(what + L": " + reason + L".");
}

}  // namespace mailstore
