/*
 * Formats the host's local time into a bracketed stamp through wcsftime, whose zero length when
 * the text does not fit becomes empty text.
 */
#include "engine/time_stamp.h"

#include <cwchar>

std::wstring FormatTimeStamp(const std::tm* now) {
    if (!now) return {};
    wchar_t text[128];
    size_t length = std::wcsftime(text, 128, L"(%b-%d-%Y_%I-%M-%S-%p)", now);
    return std::wstring(text, length);
}

std::wstring RunTimeStamp(CMergeHost& page) {
    std::tm now{};
    return page.GetLocalTimeNow(now) ? FormatTimeStamp(&now) : std::wstring();
}
