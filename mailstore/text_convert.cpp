/*
 * Converts between UTF-8 bytes and UTF-16 wide strings through the Windows code-page calls, and
 * checks wide text for unpaired surrogates. Each conversion makes two calls: the first has no
 * output buffer and returns the length in code units, and the second fills a string of exactly
 * that size. Empty input returns at once, so a zero length from FromUtf8's first call can only
 * mean bad bytes.
 */
#include "mailstore/text_convert.h"

#include <windows.h>

#include <stdexcept>

namespace mailstore {

std::wstring FromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    // MB_ERR_INVALID_CHARS makes this sizing call return 0 on any ill-formed sequence, and the
    // check below turns that into the exception.
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) throw std::runtime_error("the text is not valid UTF-8");
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

bool IsWellFormedUtf16(std::wstring_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // A low surrogate seen here has no high surrogate before it, because the low half of a
        // valid pair is skipped by the ++i below.
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            // Skips the low half so the loop goes on after the pair, e.g. L"a\xD83D\xDE00" checks
            // 'a', then the pair at indexes 1 and 2, and returns true.
            ++i;
        }
    }
    return true;
}

}  // namespace mailstore
