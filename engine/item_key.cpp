#include "engine/item_key.h"

#include <cwchar>
#include <ctime>

#include "engine/rdo_wrappers.h"

std::wstring KeyDateText(double date) {
    UDATE calendar{};
    if (FAILED(VarUdateFromDate(date, 0, &calendar))) return L"Invalid DateTime";
    // Items of a folder mostly share a few days, and formatting is the costly part: keep the last day's text.
    static thread_local SYSTEMTIME lastDay{};
    static thread_local std::wstring lastText;
    if (!lastText.empty() && calendar.st.wYear == lastDay.wYear && calendar.st.wMonth == lastDay.wMonth &&
        calendar.st.wDay == lastDay.wDay)
        return lastText;
    std::tm day{};
    day.tm_year = calendar.st.wYear - 1900;
    day.tm_mon = calendar.st.wMonth - 1;
    day.tm_mday = calendar.st.wDay;
    day.tm_wday = calendar.st.wDayOfWeek;
    day.tm_yday = calendar.wDayOfYear - 1;
    wchar_t text[128];
    size_t length = std::wcsftime(text, 128, L"%A, %B %d, %Y", &day);
    lastDay = calendar.st;
    lastText.assign(text, length);
    return lastText;
}

std::wstring ItemKeyText(const CDispatchDriver& item, std::wstring& subject) {
    subject = ObjectDefaultText(item);
    std::wstring textA = ItemKeyTextA(item);
    std::wstring textB = ItemKeyTextB(item);
    long number = 0;
    double date = 0;
    item.InvokeHelper(kDispidItemKeyInteger, DISPATCH_PROPERTYGET, VT_I4, &number, nullptr);
    item.InvokeHelper(kDispidItemKeyDate, DISPATCH_PROPERTYGET, VT_DATE, &date, nullptr);
    long keyNumber = 0;
    CDispatchDriver keyObject(ItemKeyObject(item));
    if (!keyObject.IsEmpty()) keyNumber = KeyObjectNumber(keyObject);

    return subject + textA + textB + std::to_wstring(number) + L',' + KeyDateText(date) + L',' +
           std::to_wstring(keyNumber);
}
