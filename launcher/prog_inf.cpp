/*
 * Reads the whole of a small text file into a wide string and splits it into two names at its
 * first asterisk. For example, "a.exe*b.exe" splits into "a.exe" and "b.exe".
 */
#include "launcher/prog_inf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

std::optional<std::wstring> ReadProgInfText(HANDLE file) {
    LARGE_INTEGER size{};
    // A file size of SIZE_MAX or more is rejected, because one byte is added to the size for the
    // terminator.
    if (!::GetFileSizeEx(file, &size) || static_cast<uint64_t>(size.QuadPart) >= SIZE_MAX) return std::nullopt;

    std::vector<char> bytes;
    try {
        // One byte more than the file, so the text always ends with a zero byte.
        bytes.assign(static_cast<size_t>(size.QuadPart) + 1, '\0');
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    size_t filled = 0;
    while (filled + 1 < bytes.size()) {
        // ReadFile takes a DWORD count, so large files are read in chunks of at most 1 GiB.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - 1 - filled, 1u << 30));
        DWORD read = 0;
        // A failed or empty read ends the loop, and whatever was read so far is kept.
        if (!::ReadFile(file, bytes.data() + filled, chunk, &read, nullptr) || read == 0) break;
        filled += read;
    }

    // The text ends at the first zero byte, which is the extra zero at the end when the file
    // contains none.
    int length = static_cast<int>(std::min<size_t>(std::strlen(bytes.data()), INT_MAX));
    if (length == 0) return std::wstring();
    // A failed conversion returns 0, which gives an empty string rather than nothing.
    int wide = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    std::wstring text(static_cast<size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, text.data(), wide);
    return text;
}

std::optional<ProgramNames> SplitProgramNames(const std::wstring& text) {
    size_t star = text.find(L'*');
    if (star == std::wstring::npos) return std::nullopt;
    // Only the first asterisk splits the text; a file with no asterisk gives nothing.
    return ProgramNames{text.substr(0, star), text.substr(star + 1)};
}
