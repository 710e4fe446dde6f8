// The item key of the duplicate check: the text built from six members of an item.
#pragma once

#include <string>

#include "frame/dispatch_driver.h"

// "%A, %B %d, %Y" of the date's calendar day, or "Invalid DateTime" outside 1 Jan 100 to 31 Dec 9999.
std::wstring KeyDateText(double date);

// Subject, text A, text B, integer N, date text and sub-object number K, as "%s%s%s%ld,%s,%ld".
// The text reads A and B and the two direct reads make one attempt; their failure reaches the caller.
// The subject is also handed back, for the status line.
std::wstring ItemKeyText(const CDispatchDriver& item, std::wstring& subject);
