/*
 * Helpers for end-to-end merge tests that drive the real mailstore tool and the merge worker. A
 * source is made by writing a JSON description next to its path and running the tool's make
 * command; results are read back by running dump and walking the parsed JSON by folder name.
 * EndToEndRun sets the Outlook version and profile through the tool when built, Run hands the host
 * to MergeWorkerThread, and ProfileStore checks the attach through profile-stores.
 */
#include "engine/end_to_end_fixture.h"

#include <algorithm>

#include "engine/merge_worker.h"

namespace json = mailstore::json;

json::Value DumpStore(const std::wstring& path, const std::wstring& password) {
    std::vector<std::wstring> args = {L"dump", path};
    if (!password.empty()) args.insert(args.end(), {L"--password", password});
    CToolResult dump = RunMailstoreTool(args);
    // A failed dump becomes a test failure showing the tool's error output, and an empty Value is
    // returned without parsing.
    EXPECT_EQ(dump.exitCode, 0u) << dump.err;
    return dump.exitCode == 0 ? json::Parse(dump.out) : json::Value();
}

const json::Value* DumpFolder(const json::Value& store, const std::wstring& names) {
    const json::Value* folder = &store;
    size_t start = 0;
    // Walks slash-separated names from the store root, e.g. "Top/Inbox" takes the "folders" entry
    // named Top and then its child Inbox; any missing name or folders list gives nullptr, and
    // among siblings with the same name the last one wins.
    while (folder && start <= names.size()) {
        size_t end = names.find(L'/', start);
        std::wstring name = names.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        const json::Value* subfolders = folder->Find(L"folders");
        folder = nullptr;
        if (subfolders)
            for (const json::Value& sub : subfolders->array)
                if (const json::Value* n = sub.Find(L"name"); n && n->text == name) folder = &sub;
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return folder;
}

std::vector<std::wstring> DumpItemTexts(const json::Value* folder, const wchar_t* field) {
    std::vector<std::wstring> texts;
    // A missing folder yields one marker entry, which sets it apart from a folder with no items.
    if (!folder) return {L"<no such folder>"};
    // Items without the field are skipped, not counted as empty.
    if (const json::Value* items = folder->Find(L"items"))
        for (const json::Value& item : items->array)
            if (const json::Value* text = item.Find(field)) texts.push_back(text->text);
    return texts;
}

std::vector<std::wstring> DumpSubjects(const json::Value* folder) { return DumpItemTexts(folder, L"subject"); }

std::vector<std::wstring> DumpFolderNames(const json::Value* folder) {
    std::vector<std::wstring> names;
    if (const json::Value* subfolders = folder ? folder->Find(L"folders") : nullptr)
        for (const json::Value& sub : subfolders->array)
            if (const json::Value* n = sub.Find(L"name")) names.push_back(n->text);
    return names;
}

EndToEndRun::EndToEndRun(int mode) {
    CToolResult set = RunMailstoreTool({L"outlook", L"set", L"--version", L"16.0", L"--profile", L"Outlook"});
    EXPECT_EQ(set.exitCode, 0u) << set.err;
    // Points the session hook at CMergeHost's own CreateRedemptionSession.
    host.makeSession = [this](CDispatchDriver& session) { return host.CMergeHost::CreateRedemptionSession(session); };
    host.settings.m_nMergeMode = mode;
    host.settings.m_strOutputFolder = folder.Path();
    host.settings.m_bExcludeDeletedItems = 1;
    host.settings.m_bAddToProfile = 1;
}

std::wstring EndToEndRun::MakeSource(const std::wstring& name, const std::string& description) {
    const std::wstring path = folder.File(name);
    // Makes the parent directory first; its result is not checked.
    CreateDirectoryW(path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
    WriteTextFile(path + L".json", description);
    CToolResult make = RunMailstoreTool({L"make", path, path + L".json"});
    EXPECT_EQ(make.exitCode, 0u) << make.err;
    // Each source is listed with its path and its size in bytes as text.
    host.sources.rows.push_back({path, std::to_wstring(ReadFileBytes(path).size())});
    return path;
}

UINT EndToEndRun::Run() { return MergeWorkerThread(static_cast<CMergeHost*>(&host)); }

bool EndToEndRun::LogHas(const std::wstring& row) const {
    return std::find(host.log.begin(), host.log.end(), row) != host.log.end();
}

// Returns the profile store whose path matches exactly, or an empty Value if there is none.
json::Value EndToEndRun::ProfileStore(const std::wstring& path) {
    CToolResult stores = RunMailstoreTool({L"profile-stores", L"Outlook"});
    EXPECT_EQ(stores.exitCode, 0u) << stores.err;
    for (const json::Value& store : json::Parse(stores.out).array)
        if (const json::Value* p = store.Find(L"path"); p && p->text == path) return store;
    return json::Value();
}
