// An in-memory double of the message-store library: files of stores with folder trees and items,
// sessions that open and create them, and a profile to attach to. It answers the member identifiers
// that the engine calls, and records what a run did, so tests can check the run's effects.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/fake_dispatch.h"
#include "frame/dispatch_driver.h"

class FakeFolder;

class FakeItem : public CFakeDispatch {
public:
    FakeItem();
    std::wstring itemClass = L"IPM.Note";
    std::wstring subject;
    std::wstring keyA, keyB;
    long keyInteger = 0;
    double keyDate = 0;
    bool hasKeyObject = true;
    long keyObjectNumber = 0;
    BOOL flagA = 0, flagB = 0;
    FakeFolder* home = nullptr;  // where Save puts a new item
    bool saved = false;
};

class FakeLibrary;

class FakeFolder : public CFakeDispatch {
public:
    FakeFolder(FakeLibrary& library, FakeFolder* parent, std::wstring name, std::wstring defaultItemClass);
    ~FakeFolder() override;

    FakeFolder& Add(const std::wstring& name, const std::wstring& defaultItemClass = L"IPM.Note");
    FakeItem& AddItem(const std::wstring& subject, const std::wstring& keyA = L"");
    FakeFolder* Child(const std::wstring& name) const;
    std::wstring PathText() const;
    std::vector<std::wstring> Subjects() const;

    FakeLibrary& library;
    FakeFolder* parent;
    std::wstring name;
    std::wstring defaultItemClass;
    std::wstring rootPath;               // top folder only
    std::wstring createdWithClass;       // class argument given when the engine created it ("missing" when none)
    std::vector<FakeFolder*> children;   // each holds one reference
    std::vector<FakeItem*> items;        // each holds one reference
    bool subfoldersFail = false;         // every fetch of a subfolder entry fails
};

class FakeStore : public CFakeDispatch {
public:
    FakeStore(FakeLibrary& library, std::wstring displayName, std::wstring password);
    ~FakeStore() override;
    std::wstring displayName;
    std::wstring password;
    FakeFolder* top;
};

struct FakeAttachment {
    std::wstring path, displayName, password;
    bool withPassword;
};

class FakeLibrary {
public:
    ~FakeLibrary();
    // A source file at a path, with a top folder whose path text is "\\<display name>".
    FakeStore& AddFile(const std::wstring& path, const std::wstring& displayName, const std::wstring& password = L"");
    FakeStore* File(const std::wstring& path) const;
    // A new session object (one reference, for the caller).
    IDispatch* NewSession();
    // Sessions handed out so far, in order (references held by the library).
    std::vector<CFakeDispatch*> sessions;

    std::wstring versionText = L"16.0";
    std::wstring defaultProfile = L"Outlook";
    std::vector<std::wstring> standardFolders;  // made in every new store
    std::vector<FakeAttachment> attachments;
    std::vector<std::wstring> profileLogons;    // profile name, then "/" and the password or "missing"
    bool creationFails = false;                 // a new file cannot be created
    std::function<void(FakeItem&)> onSave;      // after a new item has been saved
    std::function<void(FakeFolder&)> onFolderCreated;  // after the engine made a folder
    std::function<void(FakeItem&)> onItemCreated;      // after the engine made a new (unsaved) item
    int saves = 0;

private:
    std::map<std::wstring, FakeStore*> m_files;
};
