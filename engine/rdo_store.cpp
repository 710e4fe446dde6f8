// Wrappers of the store collection and of a store.
#include "engine/rdo_call.h"
#include "engine/rdo_wrappers.h"

using rdo::CallNoResult;
using rdo::CallObject;

namespace {
// Identifiers 4 and 5 belong here to the store collection; on a session or a folder's lists the
// same numbers name other members.
constexpr DISPID kPrimary = 4;
constexpr DISPID kAttachPst = 5;
constexpr DISPID kAttachPstWithPassword = 0x6002000E;
// Shared with direct callers, so the top folder is reached through one identifier everywhere.
constexpr DISPID kTopFolder = kDispidStoreTopFolder;
// The same number as the folder's path text; here it is resolved against a store and invoked as a
// method.
constexpr DISPID kNoArgMethod = 0x60040001;
}  // namespace

CDispatchDriver StoreListPrimary(const CDispatchDriver& stores) {
    return CallObject(stores, kPrimary, DISPATCH_PROPERTYGET);
}

CDispatchDriver StoreListAttachPst(const CDispatchDriver& stores, const std::wstring& path, const VARIANT* kind,
                                   const VARIANT* displayName) {
    // The path as a BSTR, then kind and display name as VARIANTs, in that order.
    return CallObject(stores, kAttachPst, DISPATCH_METHOD, DISPARG_BSTR DISPARG_VARIANT DISPARG_VARIANT,
                      {path, kind, displayName});
}

CDispatchDriver StoreListAttachPstWithPassword(const CDispatchDriver& stores, const std::wstring& path,
                                               const VARIANT* kind, const VARIANT* displayName,
                                               const VARIANT* password, const VARIANT* a5, const VARIANT* a6) {
    // Six arguments in order; a5 and a6 are forwarded as given.
    return CallObject(stores, kAttachPstWithPassword, DISPATCH_METHOD,
                      DISPARG_BSTR DISPARG_VARIANT DISPARG_VARIANT DISPARG_VARIANT DISPARG_VARIANT DISPARG_VARIANT,
                      {path, kind, displayName, password, a5, a6});
}

CDispatchDriver StoreTopFolder(const CDispatchDriver& store) {
    // The top folder is where FolderSubfolderList and FolderItemList start a walk of the store.
    return CallObject(store, kTopFolder, DISPATCH_PROPERTYGET);
}

void StoreNoArgMethod(const CDispatchDriver& store) { CallNoResult(store, kNoArgMethod, DISPATCH_METHOD); }
