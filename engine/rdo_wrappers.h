// The message-store library as the engine calls it: one wrapper per library member, reached
// late-bound by its member identifier. Every wrapper but ItemKeyTextA and ItemKeyTextB retries once
// and then yields the empty result (empty object, empty text, 0 or FALSE); on an empty object every
// wrapper returns the empty result at once. Object results are owned by the returned holder.
#pragma once

#include <string>

#include "frame/dispatch_driver.h"

// Session ("Redemption.RDOSession").
std::wstring SessionVersionText(const CDispatchDriver& session);
CDispatchDriver SessionProfileList(const CDispatchDriver& session);
CDispatchDriver SessionOpenPstStore(const CDispatchDriver& session, const std::wstring& path, const VARIANT* kind,
                                    const VARIANT* displayName, const VARIANT* password, const VARIANT* format);
void SessionOpenProfile(const CDispatchDriver& session, const VARIANT* profileName, const VARIANT* password,
                        const VARIANT* a3, const VARIANT* a4, const VARIANT* a5, const VARIANT* a6);
void SessionEnd(const CDispatchDriver& session);
CDispatchDriver SessionStoreList(const CDispatchDriver& session);
CDispatchDriver SessionFolderByPath(const CDispatchDriver& session, const std::wstring& path);

// Profiles object.
std::wstring ProfileListDefaultName(const CDispatchDriver& profiles);

// Store collection.
CDispatchDriver StoreListPrimary(const CDispatchDriver& stores);
CDispatchDriver StoreListAttachPst(const CDispatchDriver& stores, const std::wstring& path, const VARIANT* kind,
                                   const VARIANT* displayName);
CDispatchDriver StoreListAttachPstWithPassword(const CDispatchDriver& stores, const std::wstring& path,
                                               const VARIANT* kind, const VARIANT* displayName,
                                               const VARIANT* password, const VARIANT* a5, const VARIANT* a6);

// Store.
CDispatchDriver StoreTopFolder(const CDispatchDriver& store);
void StoreNoArgMethod(const CDispatchDriver& store);

// Folder (ObjectDefaultText also gives an item's subject).
std::wstring FolderPathText(const CDispatchDriver& folder);
std::wstring ObjectDefaultText(const CDispatchDriver& object);
std::wstring FolderItemClass(const CDispatchDriver& folder);
CDispatchDriver FolderSubfolderList(const CDispatchDriver& folder);
CDispatchDriver FolderItemList(const CDispatchDriver& folder);

// Subfolder and item collections, addressed 1 to count.
long CollectionCount(const CDispatchDriver& collection);
CDispatchDriver SubfolderListEntry(const CDispatchDriver& subfolders, const VARIANT* indexOrName);
CDispatchDriver SubfolderListCreate(const CDispatchDriver& subfolders, const std::wstring& name,
                                    const VARIANT* folderClass);
CDispatchDriver ItemListEntry(const CDispatchDriver& items, const VARIANT* index);
CDispatchDriver ItemListCreate(const CDispatchDriver& items, const VARIANT* itemClass);

// Item.
std::wstring ItemClassText(const CDispatchDriver& item);
void ItemCopyInto(const CDispatchDriver& item, const VARIANT* target);
BOOL ItemGetFlagA(const CDispatchDriver& item);
BOOL ItemGetFlagB(const CDispatchDriver& item);
void ItemCommit(const CDispatchDriver& item);
std::wstring ItemKeyTextA(const CDispatchDriver& item);  // one attempt: a failure reaches the caller
std::wstring ItemKeyTextB(const CDispatchDriver& item);  // one attempt: a failure reaches the caller
CDispatchDriver ItemKeyObject(const CDispatchDriver& item);
void MailItemSetFlagA(const CDispatchDriver& item, BOOL value);
void MailItemSetFlagB(const CDispatchDriver& item, BOOL value);
void ContactItemSetFlagA(const CDispatchDriver& item, BOOL value);
void ContactItemSetFlagB(const CDispatchDriver& item, BOOL value);
void DistListItemSetFlagA(const CDispatchDriver& item, BOOL value);
void DistListItemSetFlagB(const CDispatchDriver& item, BOOL value);

// Key sub-object.
long KeyObjectNumber(const CDispatchDriver& keyObject);

// Member identifiers that callers also use in direct calls (one attempt, no wrapper).
inline constexpr DISPID kDispidItemSave = 6;
inline constexpr DISPID kDispidItemKeyInteger = 0x3E;
inline constexpr DISPID kDispidItemKeyDate = 0x12;
inline constexpr DISPID kDispidStoreTopFolder = 0x68;
inline constexpr DISPID kDispidObjectDefaultText = DISPID_VALUE;
inline constexpr DISPID kDispidFolderSubfolderList = 0x12;
inline constexpr DISPID kDispidFolderItemList = 0x11;
inline constexpr DISPID kDispidCollectionCount = 1;
inline constexpr DISPID kDispidCollectionEntry = DISPID_VALUE;
