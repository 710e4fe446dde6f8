// "prog.inf", beside the launcher: the names of the programs for 32-bit and 64-bit Outlook, joined by "*".
#pragma once

#include <windows.h>

#include <optional>
#include <string>

struct ProgramNames {
    std::wstring for32Bit;  // everything before the first "*"
    std::wstring for64Bit;  // everything after it, line ends and further "*" included
};

// The whole file as one text, up to its first zero byte. Bytes are widened through the ANSI code page,
// as an 8-bit text file on that machine means them, so ASCII stays as it is. Nothing when it cannot be read.
std::optional<std::wstring> ReadProgInfText(HANDLE file);

// Splits the text at its first "*"; nothing when it has none.
std::optional<ProgramNames> SplitProgramNames(const std::wstring& text);
