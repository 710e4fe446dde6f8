// Wrappers of a folder and of the subfolder and item collections.
#include "engine/rdo_call.h"
#include "engine/rdo_wrappers.h"

using rdo::Call;
using rdo::CallObject;

namespace {
// A member identifier is resolved by the object it is invoked on, so this same number names a
// different member on a store; each constant must match the object its wrapper is given.
constexpr DISPID kPathText = 0x60040001;
// Taken from the shared identifiers, so wrappers and direct calls always name the same member.
constexpr DISPID kDefaultText = kDispidObjectDefaultText;
constexpr DISPID kItemClass = 7;
constexpr DISPID kSubfolders = kDispidFolderSubfolderList;
constexpr DISPID kItems = kDispidFolderItemList;
constexpr DISPID kCount = kDispidCollectionCount;
// Entry is the collections' default member, read with one argument; the subfolder list accepts a
// name there as well as a position.
constexpr DISPID kEntry = kDispidCollectionEntry;
// The same create identifier serves both the subfolder list and the item list, each as a method
// call.
constexpr DISPID kCreate = 4;
}  // namespace

std::wstring FolderPathText(const CDispatchDriver& folder) {
    return Call<std::wstring>(folder, kPathText, DISPATCH_PROPERTYGET);
}

std::wstring ObjectDefaultText(const CDispatchDriver& object) {
    return Call<std::wstring>(object, kDefaultText, DISPATCH_PROPERTYGET);
}

std::wstring FolderItemClass(const CDispatchDriver& folder) {
    return Call<std::wstring>(folder, kItemClass, DISPATCH_PROPERTYGET);
}

CDispatchDriver FolderSubfolderList(const CDispatchDriver& folder) {
    // The returned holder is what CollectionCount, SubfolderListEntry and SubfolderListCreate are
    // called on.
    return CallObject(folder, kSubfolders, DISPATCH_PROPERTYGET);
}

CDispatchDriver FolderItemList(const CDispatchDriver& folder) { return CallObject(folder, kItems, DISPATCH_PROPERTYGET); }

long CollectionCount(const CDispatchDriver& collection) {
    return Call<long>(collection, kCount, DISPATCH_PROPERTYGET);
}

// The VARIANT goes to the call as given, so its type (number or text) decides whether the entry is
// looked up by position or by name.
CDispatchDriver SubfolderListEntry(const CDispatchDriver& subfolders, const VARIANT* indexOrName) {
    return CallObject(subfolders, kEntry, DISPATCH_PROPERTYGET, DISPARG_VARIANT, {indexOrName});
}

CDispatchDriver SubfolderListCreate(const CDispatchDriver& subfolders, const std::wstring& name,
                                    const VARIANT* folderClass) {
    // The argument descriptors are listed in the same order as the initializer list: the name as a
    // BSTR, then the folder class as a VARIANT.
    return CallObject(subfolders, kCreate, DISPATCH_METHOD, DISPARG_BSTR DISPARG_VARIANT, {name, folderClass});
}

CDispatchDriver ItemListEntry(const CDispatchDriver& items, const VARIANT* index) {
    return CallObject(items, kEntry, DISPATCH_PROPERTYGET, DISPARG_VARIANT, {index});
}

CDispatchDriver ItemListCreate(const CDispatchDriver& items, const VARIANT* itemClass) {
    return CallObject(items, kCreate, DISPATCH_METHOD, DISPARG_VARIANT, {itemClass});
}
