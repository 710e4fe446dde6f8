// The run's report: every log row, as UTF-16LE text without a byte-order mark.
#pragma once

#include <string>

#include "engine/merge_host.h"

// Creates (or truncates) the file, then writes the header, an empty line and one line per log row,
// each ended by CR LF; an empty log leaves the file empty. A file that cannot be created is ignored.
void WriteReportFile(CMergeHost& page, std::wstring path);
