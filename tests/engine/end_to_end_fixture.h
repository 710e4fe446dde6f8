// Whole runs through the real message-store layer: an Outlook stand-in of the test's own, sources
// made with `mailstore make`, the engine's real session creation, and the new file read back with
// `mailstore dump` and `mailstore profile-stores`.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mailstore_tool.h"
#include "engine/recording_host.h"
#include "engine/temp_folder.h"
#include "mailstore/json.h"

// The store's dump (a null value when the tool fails, which fails the test).
mailstore::json::Value DumpStore(const std::wstring& path, const std::wstring& password = L"");
// The folder at a path of names below the store's top, like L"Inbox/Work"; null when there is none.
const mailstore::json::Value* DumpFolder(const mailstore::json::Value& store, const std::wstring& names);
// A text field ("subject", "class", ...) of the folder's items that have it, in order
// ("<no such folder>" for a null folder).
std::vector<std::wstring> DumpItemTexts(const mailstore::json::Value* folder, const wchar_t* field);
std::vector<std::wstring> DumpSubjects(const mailstore::json::Value* folder);
// Names of the folder's subfolders, in order.
std::vector<std::wstring> DumpFolderNames(const mailstore::json::Value* folder);

class EndToEndRun : public testing::Test {
protected:
    explicit EndToEndRun(int mode);

    // Makes a source file (its folder too) from a JSON description and lists it; returns its path.
    std::wstring MakeSource(const std::wstring& name, const std::string& description);
    std::wstring NewPath() const { return folder.File(host.settings.m_strOutputName); }
    UINT Run();
    bool LogHas(const std::wstring& row) const;
    // The profile's entry for the file (a null value when there is none).
    mailstore::json::Value ProfileStore(const std::wstring& path);

    COwnOutlookStandIn outlook;
    CTempFolder folder;
    CRecordingHost host;
};
