// Runs the message-store layer's command-line tool (beside the test program) and captures its output.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct CToolResult {
    DWORD exitCode = DWORD(-1);
    std::string out;  // standard output, UTF-8
    std::string err;  // standard error
};

CToolResult RunMailstoreTool(const std::vector<std::wstring>& args);

// An Outlook stand-in of this test's own: a registry key set in the environment, so the library and
// the tool's child processes use it; removed again afterwards.
class COwnOutlookStandIn {
public:
    COwnOutlookStandIn();
    ~COwnOutlookStandIn();
    const std::wstring m_strKey;
};

// Registers the layer and sets the Outlook stand-in to version 16.0 with the profile "Outlook";
// on failure prints the tool's error and returns false.
bool RegisterWithOutlookStandIn();

void WriteTextFile(const std::wstring& path, const std::string& utf8);
