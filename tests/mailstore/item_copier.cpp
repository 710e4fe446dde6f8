// Test helper, not a test: copies Inbox items of one store into the Inbox of another, one save each,
// through the store file layer that the server saves with; the destination is made when it does not
// exist. The store tests start it under a file size limit so that one of its writes is cut short.
//   mailstore_item_copier.exe <source> <destination> <display name> <first item> <last item>
// Items are counted from 1. Exit code 0, or 1 with a message.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "mailstore/store_error.h"
#include "mailstore/store_file.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: mailstore_item_copier <source> <destination> <display name> <first> <last>\n");
        return 2;
    }
    try {
        auto source = mailstore::StoreFile::Open(argv[1], std::nullopt);
        auto destination = GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES
                               ? mailstore::StoreFile::Create(argv[2], argv[3], std::nullopt)
                               : mailstore::StoreFile::Open(argv[2], std::nullopt);
        const auto& from = source->Top().FindChild(L"Inbox")->items;
        mailstore::Folder& to = *destination->Top().FindChild(L"Inbox");
        const size_t first = std::wcstoul(argv[4], nullptr, 10), last = std::wcstoul(argv[5], nullptr, 10);
        for (size_t i = first; i <= last && i <= from.size(); ++i) destination->SaveItem(to, 0, from[i - 1].data);
    } catch (const mailstore::StoreError& e) {
        std::fwprintf(stderr, L"mailstore_item_copier: %ls\n", e.message().c_str());
        return 1;
    }
    return 0;
}
