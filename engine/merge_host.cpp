#include "engine/merge_host.h"

bool CMergeHost::CreateRedemptionSession(CDispatchDriver& session) {
    return session.CreateDispatch(L"Redemption.RDOSession");
}

ESourcePath CMergeHost::FindSourcePath(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ESourcePath::Folder : ESourcePath::File;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ESourcePath::Missing
                                                                          : ESourcePath::Unreachable;
}
