// MD5 text of the duplicate check: the digest of a text as 32 upper-case hexadecimal digits.
#pragma once

#include <string>

// Hashes the text's UTF-8 bytes, its full length (inner zero characters included), so that every
// distinct text has its own digest input; for ASCII text these are the text's own bytes.
std::wstring Md5HexUpper(const std::wstring& text);
