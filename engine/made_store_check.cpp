#include "engine/made_store_check.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/rdo_call.h"
#include "engine/rdo_wrappers.h"
#include "frame/dispatch_variant.h"

namespace {

// The folders that a new personal-folders file holds below its top folder.
const wchar_t* const kNewStoreFolders[] = {L"Deleted Items", L"Inbox",    L"Outbox",  L"Sent Items", L"Drafts",
                                           L"Calendar",      L"Contacts", L"Journal", L"Notes",      L"Tasks"};

// The wrappers give an empty result for a failed call, which would pass for an empty folder here;
// these reads raise instead, and so does an empty object, called on or given back.
CDispatchDriver ReadObject(const CDispatchDriver& object, DISPID member, const char* params = nullptr,
                           std::initializer_list<CDispatchArg> args = {}) {
    if (object.IsEmpty()) throw CDispatchException(E_POINTER);
    CDispatchDriver result(rdo::CallOnce<IDispatch*>(object, member, DISPATCH_PROPERTYGET, params, args), true);
    if (result.IsEmpty()) throw CDispatchException(E_POINTER);
    return result;
}

long ReadCount(const CDispatchDriver& folder, DISPID collection) {
    return rdo::CallOnce<long>(ReadObject(folder, collection), kDispidCollectionCount, DISPATCH_PROPERTYGET);
}

bool HoldsNoItem(const CDispatchDriver& folder) { return ReadCount(folder, kDispidFolderItemList) == 0; }

}  // namespace

bool HoldsOnlyWhatANewStoreHolds(const CDispatchDriver& store) noexcept {
    try {
        const CDispatchDriver top = ReadObject(store, kDispidStoreTopFolder);
        if (!HoldsNoItem(top)) return false;
        const CDispatchDriver subfolders = ReadObject(top, kDispidFolderSubfolderList);
        const long count = rdo::CallOnce<long>(subfolders, kDispidCollectionCount, DISPATCH_PROPERTYGET);
        if (count < 0 || count > long(std::size(kNewStoreFolders))) return false;
        bool seen[std::size(kNewStoreFolders)] = {};
        for (long i = 1; i <= count; ++i) {
            const CDispatchVariant index = CDispatchVariant::I4(i);
            const CDispatchDriver folder =
                ReadObject(subfolders, kDispidCollectionEntry, DISPARG_VARIANT, {index.Ptr()});
            const std::wstring name =
                rdo::CallOnce<std::wstring>(folder, kDispidObjectDefaultText, DISPATCH_PROPERTYGET);
            const auto known = std::find(std::begin(kNewStoreFolders), std::end(kNewStoreFolders), name);
            if (known == std::end(kNewStoreFolders)) return false;
            bool& once = seen[known - std::begin(kNewStoreFolders)];
            if (once) return false;
            once = true;
            if (!HoldsNoItem(folder) || ReadCount(folder, kDispidFolderSubfolderList) != 0) return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}
