// The objects the library hands out through IDispatch, each answering its member table:
// session, profiles, store collection, store, folder, subfolder collection, item collection,
// item and the item's key sub-object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mailstore/com_object.h"
#include "mailstore/store_file.h"

namespace mailstore::com {

// What a session is logged on to: the stores it opened (the first is the primary store) and,
// after a profile logon, the profile's name.
struct SessionState {
    // Each store is held by a shared_ptr, as StoreObject and the folder objects hold their
    // StoreFile. A store handed out to them therefore stays alive after it leaves this list.
    std::vector<std::shared_ptr<StoreFile>> stores;
    std::wstring profile;
    void Logoff();
};

// Derives from DispatchObject with itself as the argument and supplies a static Members table of
// matching element type, as every class below does.
class SessionObject : public DispatchObject<SessionObject> {
public:
    SessionObject();
    ~SessionObject() override;
    static const std::vector<Member<SessionObject>>& Members();

private:
    Result Version(const Args&);
    Result Profiles(const Args&);
    Result OpenPstStore(const Args&);
    Result Logon(const Args&);
    Result Logoff(const Args&);
    Result Stores(const Args&);
    Result FolderByPath(const Args&);

    // A shared pointer of the same type that StoresObject takes, so both can refer to one
    // SessionState, which lives as long as either holds it.
    std::shared_ptr<SessionState> state_;
};

class ProfilesObject : public DispatchObject<ProfilesObject> {
public:
    static const std::vector<Member<ProfilesObject>>& Members();

private:
    Result DefaultName(const Args&);
};

class StoresObject : public DispatchObject<StoresObject> {
public:
    // The state is taken by value and moved in, so this object shares the SessionState with
    // whoever passed it.
    explicit StoresObject(std::shared_ptr<SessionState> state) : state_(std::move(state)) {}
    static const std::vector<Member<StoresObject>>& Members();

private:
    Result Primary(const Args&);
    Result AttachPst(const Args&);
    Result AttachPstWithPassword(const Args&);
    Result Attach(const std::wstring& given, const Arg& displayName, const Arg& password);

    std::shared_ptr<SessionState> state_;
};

class StoreObject : public DispatchObject<StoreObject> {
public:
    explicit StoreObject(std::shared_ptr<StoreFile> store) : store_(std::move(store)) {}
    static const std::vector<Member<StoreObject>>& Members();

private:
    Result TopFolder(const Args&);
    Result NoArgMethod(const Args&);

    std::shared_ptr<StoreFile> store_;
};

// The objects below address one folder of an open store.
class FolderPart {
protected:
    // folder_ is a plain pointer that this object does not own; store_ keeps the StoreFile alive
    // for as long as the object exists.
    FolderPart(std::shared_ptr<StoreFile> store, Folder* folder) : store_(std::move(store)), folder_(folder) {}
    // store_->CheckOpen() runs before folder_ is dereferenced, so members that reach the folder
    // through this let the store check its state first; what happens on a closed store is up to
    // StoreFile.
    Folder& CheckedFolder() const {
        store_->CheckOpen();
        return *folder_;
    }
    std::shared_ptr<StoreFile> store_;
    Folder* folder_;
};

// Private inheritance gives the member functions the store and folder without making them part of
// the public interface.
class FolderObject : public DispatchObject<FolderObject>, private FolderPart {
public:
    FolderObject(std::shared_ptr<StoreFile> store, Folder* folder) : FolderPart(std::move(store), folder) {}
    static const std::vector<Member<FolderObject>>& Members();

private:
    Result PathText(const Args&);
    Result Name(const Args&);
    Result ItemClass(const Args&);
    Result Subfolders(const Args&);
    Result Items(const Args&);
};

class FoldersObject : public DispatchObject<FoldersObject>, private FolderPart {
public:
    FoldersObject(std::shared_ptr<StoreFile> store, Folder* folder) : FolderPart(std::move(store), folder) {}
    static const std::vector<Member<FoldersObject>>& Members();

private:
    Result Count(const Args&);
    Result Entry(const Args&);
    Result Create(const Args&);
};

class ItemsObject : public DispatchObject<ItemsObject>, private FolderPart {
public:
    ItemsObject(std::shared_ptr<StoreFile> store, Folder* folder) : FolderPart(std::move(store), folder) {}
    static const std::vector<Member<ItemsObject>>& Members();

private:
    Result Count(const Args&);
    Result Entry(const Args&);
    Result Create(const Args&);
};

// An item as read from its folder, or a new one (id 0) that joins the folder when it is saved.
class ItemObject : public DispatchObject<ItemObject>, private FolderPart {
public:
    // The id and ItemData are moved in, so the object owns its own copy of the item data.
    ItemObject(std::shared_ptr<StoreFile> store, Folder* folder, uint32_t id, ItemData data)
        : FolderPart(std::move(store), folder), id_(id), data_(std::move(data)) {}
    static const std::vector<Member<ItemObject>>& Members();

private:
    Result ClassText(const Args&);
    Result Subject(const Args&);
    Result CopyInto(const Args&);
    Result GetFlagA(const Args&);
    Result SetFlagA(const Args&);
    Result GetFlagB(const Args&);
    Result SetFlagB(const Args&);
    Result Save(const Args&);
    Result KeyTextA(const Args&);
    Result KeyTextB(const Args&);
    Result KeyInteger(const Args&);
    Result KeyDate(const Args&);
    Result KeyObject(const Args&);
    const ItemData& CheckedData() const;

    uint32_t id_;
    ItemData data_;
};

class KeyObject : public DispatchObject<KeyObject> {
public:
    // Explicit, so a long is never turned into a KeyObject without a visible construction.
    explicit KeyObject(long number) : number_(number) {}
    static const std::vector<Member<KeyObject>>& Members();

private:
    Result Number(const Args&);
    long number_;
};

}  // namespace mailstore::com
