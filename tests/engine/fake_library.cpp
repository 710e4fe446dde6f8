/*
 * Builds the in-memory message-store library out of CFakeDispatch objects whose handlers read and
 * change plain fields. A session opens or creates stores the library keeps by path; a store hands
 * out its top folder; a folder hands out collection objects over its subfolders and items; a new
 * item joins its home folder only on Save. Ownership runs through references: the library holds
 * sessions and stores, a store its top folder, a folder its children and items, and each
 * collection object its folder. The library's hooks let a test act in the middle of a run.
 */
#include "engine/fake_library.h"

namespace {

using Args = std::vector<FakeArg>;

// Shorthand for handlers.
HRESULT Ok() { return S_OK; }

// Gives the caller a reference of its own while the holder keeps its reference.
IDispatch* Ref(IDispatch* object) {
    if (object) object->AddRef();
    return object;
}

void SetLong(VARIANT* out, long value) {
    if (!out) return;
    out->vt = VT_I4;
    out->lVal = value;
}

void SetBool(VARIANT* out, BOOL value) {
    if (!out) return;
    out->vt = VT_BOOL;
    out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

class FakeFolders : public CFakeDispatch {
public:
    explicit FakeFolders(FakeFolder* folder) : m_folder(folder) {
        folder->AddRef();
        // The count is captured when the collection object is made; subfolders added later are not
        // counted by this object.
        OnLong(1, long(folder->children.size()));
        // A text argument looks a child up by name, giving a null result when there is none; a
        // number is a 1-based index. The subfoldersFail flag affects only lookups by number. With
        // three children, 3 gives children[2] and 4 gives DISP_E_BADINDEX.
        On(0, DISPATCH_PROPERTYGET, [this](const Args& args, VARIANT* out) {
            if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
            if (args[0].vt == VT_BSTR) {
                SetResultObject(out, Ref(m_folder->Child(args[0].text)));
                return S_OK;
            }
            if (m_folder->subfoldersFail) return E_FAIL;
            long index = args[0].number;
            if (args[0].vt != VT_I4 || index < 1 || index > long(m_folder->children.size())) return DISP_E_BADINDEX;
            SetResultObject(out, Ref(m_folder->children[size_t(index - 1)]));
            return S_OK;
        });
        On(4, DISPATCH_METHOD, [this](const Args& args, VARIANT* out) {
            if (args.size() != 2) return DISP_E_BADPARAMCOUNT;
            FakeFolder& made = m_folder->Add(args[0].text, L"");
            // A missing class argument is recorded as "missing", so tests can tell it apart from
            // an empty class text.
            made.createdWithClass = args[1].IsMissing() ? L"missing" : args[1].text;
            if (m_folder->library.onFolderCreated) m_folder->library.onFolderCreated(made);
            SetResultObject(out, Ref(&made));
            return S_OK;
        });
    }
    ~FakeFolders() override { m_folder->Release(); }

private:
    FakeFolder* m_folder;
};

class FakeItems : public CFakeDispatch {
public:
    explicit FakeItems(FakeFolder* folder) : m_folder(folder) {
        folder->AddRef();
        OnLong(1, long(folder->items.size()));
        On(0, DISPATCH_PROPERTYGET, [this](const Args& args, VARIANT* out) {
            // A call with no argument becomes index 0, which is rejected as a bad index.
            long index = args.empty() ? 0 : args[0].number;
            if (index < 1 || index > long(m_folder->items.size())) return DISP_E_BADINDEX;
            SetResultObject(out, Ref(m_folder->items[size_t(index - 1)]));
            return S_OK;
        });
        On(4, DISPATCH_METHOD, [this](const Args& args, VARIANT* out) {
            // The item's one starting reference goes to the caller without Ref; it is not in the
            // folder's items until its Save. With a null result it is released at once.
            FakeItem* item = new FakeItem();
            item->itemClass = args.empty() ? L"" : args[0].text;
            item->home = m_folder;
            if (m_folder->library.onItemCreated) m_folder->library.onItemCreated(*item);
            SetResultObject(out, item);
            return S_OK;
        });
    }
    ~FakeItems() override { m_folder->Release(); }

private:
    FakeFolder* m_folder;
};

class FakeProfiles : public CFakeDispatch {
public:
    // Answers one member with the library's default profile name, copied when the object is made.
    explicit FakeProfiles(const std::wstring& defaultName) { OnText(0x60020004, defaultName); }
};

class FakeSession;

class FakeStoreList : public CFakeDispatch {
public:
    FakeStoreList(FakeLibrary& library, FakeStore* primary) {
        // The primary store may be null, which gives a null object.
        OnObject(4, [primary] { return Ref(primary); });
        // Member 5 records an attachment from arguments 0 and 2 without a password; 0x6002000E
        // also records argument 3 as the password.
        On(5, DISPATCH_METHOD, [&library](const Args& args, VARIANT* out) {
            library.attachments.push_back({args[0].text, args[2].text, L"", false});
            SetResultObject(out, nullptr);
            return S_OK;
        });
        On(0x6002000E, DISPATCH_METHOD, [&library](const Args& args, VARIANT* out) {
            library.attachments.push_back({args[0].text, args[2].text, args[3].text, true});
            SetResultObject(out, nullptr);
            return S_OK;
        });
    }
};

// Depth-first in pre-order, returning the first folder whose path text matches exactly.
FakeFolder* FindByPath(FakeFolder* folder, const std::wstring& path) {
    if (folder->PathText() == path) return folder;
    for (FakeFolder* child : folder->children)
        if (FakeFolder* found = FindByPath(child, path)) return found;
    return nullptr;
}

class FakeSession : public CFakeDispatch {
public:
    explicit FakeSession(FakeLibrary& library) : m_library(library) {
        // The version text is copied when the session is made, so later changes to versionText do
        // not reach existing sessions.
        OnText(0x6002001D, library.versionText);
        OnObject(0x60020018, [this] { return new FakeProfiles(m_library.defaultProfile); });
        On(0x6002001F, DISPATCH_METHOD, [this](const Args& args, VARIANT* out) { return Open(args, out); });
        // Recorded as "name/password", or "name/missing" when no password was passed.
        On(4, DISPATCH_METHOD, [this](const Args& args, VARIANT*) {
            m_library.profileLogons.push_back(args[0].text + L"/" + (args[1].IsMissing() ? L"missing" : args[1].text));
            return Ok();
        });
        // Forgets every opened store, so later path lookups find nothing and the store list's
        // primary is null.
        On(0x12, DISPATCH_METHOD, [this](const Args&, VARIANT*) {
            m_opened.clear();
            return Ok();
        });
        // The primary is the most recently opened store, null before any open.
        OnObject(6, [this] { return new FakeStoreList(m_library, m_opened.empty() ? nullptr : m_opened.back()); });
        // Searches the opened stores in open order; a path found nowhere gives a null result with
        // S_OK.
        On(0x60020016, DISPATCH_METHOD, [this](const Args& args, VARIANT* out) {
            for (FakeStore* store : m_opened)
                if (FakeFolder* found = FindByPath(store->top, args[0].text)) {
                    SetResultObject(out, Ref(found));
                    return S_OK;
                }
            SetResultObject(out, nullptr);
            return S_OK;
        });
    }

private:
    HRESULT Open(const Args& args, VARIANT* out) {
        const std::wstring& path = args[0].text;
        FakeStore* store = m_library.File(path);
        // A create needs five arguments with a number second; a four-argument open of a file the
        // library lacks fails.
        const bool creating = args.size() == 5 && args[1].vt == VT_I4;
        if (!store) {
            if (!creating || m_library.creationFails) return DISP_E_EXCEPTION;
            // Argument 2 is the display name and argument 3 the password (empty when missing);
            // every standard folder is then made with the default class IPM.Note.
            store = &m_library.AddFile(path, args[2].text, args[3].IsMissing() ? L"" : args[3].text);
            for (const std::wstring& name : m_library.standardFolders) store->top->Add(name);
        } else if (!store->password.empty() && (args[3].IsMissing() || args[3].text != store->password)) {
            return DISP_E_EXCEPTION;
        }
        // Each successful open is appended, so opening one file twice lists it twice.
        m_opened.push_back(store);
        SetResultObject(out, Ref(store));
        return S_OK;
    }

    FakeLibrary& m_library;
    std::vector<FakeStore*> m_opened;
};

}  // namespace

FakeItem::FakeItem() {
    // Text getters read the fields at call time, so a test may change them after construction.
    OnTextOf(0, &subject);
    OnTextOf(0x1E, &itemClass);
    OnTextOf(0x32, &keyA);
    OnTextOf(0x34, &keyB);
    On(0x3E, DISPATCH_PROPERTYGET, [this](const Args&, VARIANT* out) {
        SetLong(out, keyInteger);
        return S_OK;
    });
    On(0x12, DISPATCH_PROPERTYGET, [this](const Args&, VARIANT* out) {
        out->vt = VT_DATE;
        out->date = keyDate;
        return S_OK;
    });
    // Each get makes a fresh key object whose one reference goes to the caller; when hasKeyObject
    // is false the result is null.
    On(0x49, DISPATCH_PROPERTYGET, [this](const Args&, VARIANT* out) {
        CFakeDispatch* keyObject = nullptr;
        if (hasKeyObject) {
            keyObject = new CFakeDispatch();
            keyObject->OnLong(0x50, keyObjectNumber);
        }
        SetResultObject(out, keyObject);
        return S_OK;
    });
    for (DISPID flag : {0x38, 0x41}) {
        // The reference binds to this item's own field, so the getter and setter of each flag
        // share it.
        BOOL& value = flag == 0x38 ? flagA : flagB;
        On(flag, DISPATCH_PROPERTYGET, [&value](const Args&, VARIANT* out) {
            SetBool(out, value);
            return S_OK;
        });
        On(flag, DISPATCH_PROPERTYPUT, [&value](const Args& args, VARIANT*) {
            // Any nonzero value, such as VARIANT_TRUE (-1), is stored as 1.
            value = args[0].number != 0;
            return S_OK;
        });
    }
    // Copies the content; the flags travel through their own setters.
    On(5, DISPATCH_METHOD, [this](const Args& args, VARIANT*) {
        // Only a non-null FakeItem argument is accepted; the class, flags, home and saved fields
        // are not copied.
        if (args.size() != 1 || args[0].vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
        if (!args[0].object) return E_POINTER;
        FakeItem* target = dynamic_cast<FakeItem*>(static_cast<CFakeDispatch*>(args[0].object));
        if (!target) return E_INVALIDARG;
        target->subject = subject;
        target->keyA = keyA;
        target->keyB = keyB;
        target->keyInteger = keyInteger;
        target->keyDate = keyDate;
        target->hasKeyObject = hasKeyObject;
        target->keyObjectNumber = keyObjectNumber;
        return S_OK;
    });
    On(6, DISPATCH_METHOD, [this](const Args&, VARIANT*) {
        // Only an item with a home that is not yet saved joins it, so a second Save does nothing;
        // AddRef gives the items list its own reference beside the creator's.
        if (home && !saved) {
            saved = true;
            AddRef();
            home->items.push_back(this);
            ++home->library.saves;
            if (home->library.onSave) home->library.onSave(*this);
        }
        return S_OK;
    });
}

FakeFolder::FakeFolder(FakeLibrary& library, FakeFolder* parent, std::wstring name, std::wstring defaultItemClass)
    : library(library), parent(parent), name(std::move(name)), defaultItemClass(std::move(defaultItemClass)) {
    // The path text is worked out at each call from the parent chain.
    On(0x60040001, DISPATCH_PROPERTYGET, [this](const Args&, VARIANT* out) {
        SetResultText(out, PathText());
        return S_OK;
    });
    OnTextOf(0, &this->name);
    OnTextOf(7, &this->defaultItemClass);
    // Each get makes a new collection object holding its own reference to this folder.
    OnObject(0x12, [this] { return new FakeFolders(this); });
    OnObject(0x11, [this] { return new FakeItems(this); });
}

FakeFolder::~FakeFolder() {
    // Drops the references the two lists hold, which tears down the subtree.
    for (FakeFolder* child : children) child->Release();
    for (FakeItem* item : items) item->Release();
}

FakeFolder& FakeFolder::Add(const std::wstring& childName, const std::wstring& itemClass) {
    // The child's one starting reference is the one the children list holds.
    FakeFolder* child = new FakeFolder(library, this, childName, itemClass);
    children.push_back(child);
    return *child;
}

FakeItem& FakeFolder::AddItem(const std::wstring& itemSubject, const std::wstring& keyA) {
    FakeItem* item = new FakeItem();
    item->subject = itemSubject;
    item->keyA = keyA;
    // Marked saved with no home, so a Save on it never adds it a second time.
    item->saved = true;
    items.push_back(item);
    return *item;
}

FakeFolder* FakeFolder::Child(const std::wstring& childName) const {
    for (FakeFolder* child : children)
        if (child->name == childName) return child;
    return nullptr;
}

std::wstring FakeFolder::PathText() const {
    if (!parent) return rootPath;
    std::wstring path = parent->PathText();
    // A separator is added unless the parent's path already ends with one. With a top path of two
    // backslashes followed by Src, child A becomes that path, a backslash, then A.
    if (path.empty() || path.back() != L'\\') path += L'\\';
    return path + name;
}

std::vector<std::wstring> FakeFolder::Subjects() const {
    std::vector<std::wstring> subjects;
    for (FakeItem* item : items) subjects.push_back(item->subject);
    return subjects;
}

FakeStore::FakeStore(FakeLibrary& library, std::wstring displayName, std::wstring password)
    : displayName(std::move(displayName)), password(std::move(password)),
      top(new FakeFolder(library, nullptr, L"Top of Personal Folders", L"")) {
    // The top's path is two backslashes followed by the display name.
    top->rootPath = L"\\\\" + this->displayName;
    OnObject(0x68, [this] { return Ref(top); });
    On(0x60040001, DISPATCH_METHOD, [](const Args&, VARIANT*) { return Ok(); });
}

FakeStore::~FakeStore() { top->Release(); }

FakeLibrary::~FakeLibrary() {
    for (CFakeDispatch* session : sessions) session->Release();
    // Releasing a store releases its top folder, which in turn releases the whole tree.
    for (auto& [path, store] : m_files) store->Release();
}

FakeStore& FakeLibrary::AddFile(const std::wstring& path, const std::wstring& displayName, const std::wstring& password) {
    FakeStore*& slot = m_files[path];
    // Adding a file at a path that is already taken drops the library's reference to the old store
    // before replacing it.
    if (slot) slot->Release();
    slot = new FakeStore(*this, displayName, password);
    return *slot;
}

FakeStore* FakeLibrary::File(const std::wstring& path) const {
    auto found = m_files.find(path);
    return found == m_files.end() ? nullptr : found->second;
}

IDispatch* FakeLibrary::NewSession() {
    FakeSession* session = new FakeSession(*this);
    // One reference goes to the caller and one stays in sessions until the library's destructor.
    session->AddRef();
    sessions.push_back(session);
    return session;
}
