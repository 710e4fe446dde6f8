// Wrappers of an item, of the flag setters of new items and of the key sub-object.
#include "engine/rdo_call.h"
#include "engine/rdo_wrappers.h"

using rdo::Call;
using rdo::CallNoResult;
using rdo::CallObject;

namespace {
constexpr DISPID kClassText = 0x1E;
constexpr DISPID kCopyInto = 5;
// Each flag identifier serves both a getter (property get) and a setter (property put) below.
constexpr DISPID kFlagA = 0x38;
constexpr DISPID kFlagB = 0x41;
constexpr DISPID kKeyTextA = 0x32;
constexpr DISPID kKeyTextB = 0x34;
constexpr DISPID kKeyObject = 0x49;
constexpr DISPID kKeyObjectNumber = 0x50;

// The setters of the three kinds of new item behave alike; they differ only in the item they address.
void PutFlag(const CDispatchDriver& item, DISPID flag, BOOL value) {
    // CallNoResult discards any result, so a setter gives the caller nothing to check.
    CallNoResult(item, flag, DISPATCH_PROPERTYPUT, DISPARG_BOOL, {value});
}

std::wstring KeyTextOnce(const CDispatchDriver& item, DISPID member) {
    // An empty holder yields empty text without any call, which matches what the retrying wrappers
    // give for an empty object.
    if (item.IsEmpty()) return {};
    // Because this path makes one attempt and a failure reaches the caller, an empty result here
    // means either an empty holder or a value that really is empty.
    return rdo::CallOnce<std::wstring>(item, member, DISPATCH_PROPERTYGET);
}
}  // namespace

std::wstring ItemClassText(const CDispatchDriver& item) {
    return Call<std::wstring>(item, kClassText, DISPATCH_PROPERTYGET);
}

void ItemCopyInto(const CDispatchDriver& item, const VARIANT* target) {
    CallNoResult(item, kCopyInto, DISPATCH_METHOD, DISPARG_VARIANT, {target});
}

BOOL ItemGetFlagA(const CDispatchDriver& item) { return Call<BOOL>(item, kFlagA, DISPATCH_PROPERTYGET); }
BOOL ItemGetFlagB(const CDispatchDriver& item) { return Call<BOOL>(item, kFlagB, DISPATCH_PROPERTYGET); }

// Uses the shared save identifier, the same one callers use in direct calls; it is a method call
// with no arguments.
void ItemCommit(const CDispatchDriver& item) { CallNoResult(item, kDispidItemSave, DISPATCH_METHOD); }

std::wstring ItemKeyTextA(const CDispatchDriver& item) { return KeyTextOnce(item, kKeyTextA); }
std::wstring ItemKeyTextB(const CDispatchDriver& item) { return KeyTextOnce(item, kKeyTextB); }

// The holder it returns is what KeyObjectNumber reads from.
CDispatchDriver ItemKeyObject(const CDispatchDriver& item) { return CallObject(item, kKeyObject, DISPATCH_PROPERTYGET); }

// All six setters route through PutFlag with the same two identifiers. Which kind of item they
// address is left to the caller, and nothing here checks it.
void MailItemSetFlagA(const CDispatchDriver& item, BOOL value) { PutFlag(item, kFlagA, value); }
void MailItemSetFlagB(const CDispatchDriver& item, BOOL value) { PutFlag(item, kFlagB, value); }
void ContactItemSetFlagA(const CDispatchDriver& item, BOOL value) { PutFlag(item, kFlagA, value); }
void ContactItemSetFlagB(const CDispatchDriver& item, BOOL value) { PutFlag(item, kFlagB, value); }
void DistListItemSetFlagA(const CDispatchDriver& item, BOOL value) { PutFlag(item, kFlagA, value); }
void DistListItemSetFlagB(const CDispatchDriver& item, BOOL value) { PutFlag(item, kFlagB, value); }

// Called on the holder from ItemKeyObject, not on the item itself.
long KeyObjectNumber(const CDispatchDriver& keyObject) {
    return Call<long>(keyObject, kKeyObjectNumber, DISPATCH_PROPERTYGET);
}
