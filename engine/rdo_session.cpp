// Wrappers of the session and of its profiles object.
#include "engine/rdo_call.h"
#include "engine/rdo_wrappers.h"

using rdo::Call;
using rdo::CallNoResult;
using rdo::CallObject;

namespace {
// These identifiers resolve against the session object; numbers such as 4 and 6 name other members
// on the collections.
constexpr DISPID kVersionText = 0x6002001D;
constexpr DISPID kProfileList = 0x60020018;
constexpr DISPID kOpenPstStore = 0x6002001F;
constexpr DISPID kOpenProfile = 4;
constexpr DISPID kEnd = 0x12;
constexpr DISPID kStoreList = 6;
constexpr DISPID kFolderByPath = 0x60020016;
constexpr DISPID kDefaultProfileName = 0x60020004;
}  // namespace

std::wstring SessionVersionText(const CDispatchDriver& session) {
    return Call<std::wstring>(session, kVersionText, DISPATCH_PROPERTYGET);
}

CDispatchDriver SessionProfileList(const CDispatchDriver& session) {
    return CallObject(session, kProfileList, DISPATCH_PROPERTYGET);
}

CDispatchDriver SessionOpenPstStore(const CDispatchDriver& session, const std::wstring& path, const VARIANT* kind,
                                    const VARIANT* displayName, const VARIANT* password, const VARIANT* format) {
    // The path goes as a BSTR, then four VARIANTs, in exactly the order of the initializer list.
    return CallObject(session, kOpenPstStore, DISPATCH_METHOD,
                      DISPARG_BSTR DISPARG_VARIANT DISPARG_VARIANT DISPARG_VARIANT DISPARG_VARIANT,
                      {path, kind, displayName, password, format});
}

void SessionOpenProfile(const CDispatchDriver& session, const VARIANT* profileName, const VARIANT* password,
                        const VARIANT* a3, const VARIANT* a4, const VARIANT* a5, const VARIANT* a6) {
    // All six arguments are VARIANTs; a3 to a6 are forwarded as given, in order.
    CallNoResult(session, kOpenProfile, DISPATCH_METHOD,
                 DISPARG_VARIANT DISPARG_VARIANT DISPARG_VARIANT DISPARG_VARIANT DISPARG_VARIANT DISPARG_VARIANT,
                 {profileName, password, a3, a4, a5, a6});
}

// A method call with no arguments and no result.
void SessionEnd(const CDispatchDriver& session) { CallNoResult(session, kEnd, DISPATCH_METHOD); }

// The returned collection is the object that StoreListPrimary and the attach wrappers take.
CDispatchDriver SessionStoreList(const CDispatchDriver& session) {
    return CallObject(session, kStoreList, DISPATCH_PROPERTYGET);
}

CDispatchDriver SessionFolderByPath(const CDispatchDriver& session, const std::wstring& path) {
    // Unlike the session's other lookups, this one is a method call that takes the path as a BSTR.
    return CallObject(session, kFolderByPath, DISPATCH_METHOD, DISPARG_BSTR, {path});
}

// Called on the object returned by SessionProfileList, not on the session.
std::wstring ProfileListDefaultName(const CDispatchDriver& profiles) {
    return Call<std::wstring>(profiles, kDefaultProfileName, DISPATCH_PROPERTYGET);
}
