// The run's time stamp, as in "(Dec-14-2026_01-07-43-PM)".
#pragma once

#include <ctime>
#include <string>

#include "engine/merge_host.h"

// Empty when there is no time or the text does not fit the 128-character buffer.
std::wstring FormatTimeStamp(const std::tm* now);
// The stamp of the host's local time now.
std::wstring RunTimeStamp(CMergeHost& page);
