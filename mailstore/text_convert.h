// UTF-8 <-> UTF-16 conversions for the tool's files and console output.
#pragma once

#include <string>
#include <string_view>

namespace mailstore {

// Throws std::runtime_error on bytes that are not valid UTF-8.
std::wstring FromUtf8(std::string_view utf8);
std::string ToUtf8(std::wstring_view text);

// Whether every surrogate in the text is half of a pair (ToUtf8 turns a lone one into U+FFFD).
bool IsWellFormedUtf16(std::wstring_view text);

}  // namespace mailstore
