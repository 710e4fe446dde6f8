// What the callers rely on from sessions, stores, folders and items, through IDispatch.
#include <gtest/gtest.h>

#include <cstring>

#include "mailstore_test_support.h"

using namespace mstest;

namespace {

class MailstoreSession : public testing::Test {
protected:
    Apartment apartment;
    TempFolder temp;
    PrivateOutlook outlook;
};

// Reads the names by index from 1 through the collection's Count, in the order the collection
// gives them; a folder without subfolders yields an empty list.
std::vector<std::wstring> SubfolderNames(IDispatch* folder) {
    Ref list = GetObject(folder, id::kSubfolders);
    std::vector<std::wstring> names;
    long n = GetLong(list.get(), id::kCount);
    for (long i = 1; i <= n; ++i) {
        Ref sub = GetObject(list.get(), id::kEntry, {Var::I4(i)});
        names.push_back(GetText(sub.get(), id::kName));
    }
    return names;
}

// Looks the subfolder up by passing its name, rather than an index, as the entry key.
Ref Subfolder(IDispatch* folder, const std::wstring& name) {
    Ref list = GetObject(folder, id::kSubfolders);
    return GetObject(list.get(), id::kEntry, {Var::Text(name)});
}

Ref FolderByPath(IDispatch* session, const std::wstring& path) {
    return MethodObject(session, id::kFolderByPath, {Var::Text(path)});
}

// The ten standard folders must come in exactly this order, each with its item class, a path under
// the store's display name and no items.
TEST_F(MailstoreSession, NewStoreHoldsTheStandardFoldersWithTheirClassesAndPaths) {
    Ref session = NewSession();
    Ref store = OpenStore(session.get(), temp.File(L"new.pst"), L"Fresh Start");
    Ref top = GetObject(store.get(), id::kTopFolder);
    EXPECT_EQ(GetText(top.get(), id::kPath), L"\\\\Fresh Start");
    struct Expected {
        const wchar_t* name;
        const wchar_t* itemClass;
    } expected[] = {{L"Deleted Items", L"IPM.Note"}, {L"Inbox", L"IPM.Note"},   {L"Outbox", L"IPM.Note"},
                    {L"Sent Items", L"IPM.Note"},    {L"Drafts", L"IPM.Note"},  {L"Calendar", L"IPM.Appointment"},
                    {L"Contacts", L"IPM.Contact"},   {L"Journal", L"IPM.Journal"}, {L"Notes", L"IPM.StickyNote"},
                    {L"Tasks", L"IPM.Task"}};
    std::vector<std::wstring> names = SubfolderNames(top.get());
    // Asserted first, so the loop below never reads past the end of expected.
    ASSERT_EQ(names.size(), std::size(expected));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], expected[i].name);
        Ref folder = Subfolder(top.get(), expected[i].name);
        EXPECT_EQ(GetText(folder.get(), id::kItemClass), expected[i].itemClass);
        EXPECT_EQ(GetText(folder.get(), id::kPath), std::wstring(L"\\\\Fresh Start\\") + expected[i].name);
        Ref items = GetObject(folder.get(), id::kItems);
        EXPECT_EQ(GetLong(items.get(), id::kCount), 0);
    }
}

// The display name defaults to the file name without its .pst extension, spaces kept, so the path
// is two backslashes followed by that stem.
TEST_F(MailstoreSession, NewStoreWithoutDisplayNameIsNamedAfterItsFile) {
    Ref session = NewSession();
    Ref store = OpenStore(session.get(), temp.File(L"Archive 2026.pst"));
    Ref top = GetObject(store.get(), id::kTopFolder);
    EXPECT_EQ(GetText(top.get(), id::kPath), L"\\\\Archive 2026");
}

TEST_F(MailstoreSession, FolderPathsAndLookupByPathAreExact) {
    Ref session = NewSession();
    Ref store = OpenStore(session.get(), temp.File(L"s.pst"), L"Store");
    Ref inbox = FolderByPath(session.get(), L"\\\\Store\\Inbox");
    Ref subs = GetObject(inbox.get(), id::kSubfolders);
    Ref work = MethodObject(subs.get(), id::kCreate, {Var::Text(L"Work"), Var::Missing()});
    // A folder made with the folder class IPF.Task reports the item class IPM.Task, while one made
    // with the class missing reports an empty text.
    Ref deeper = MethodObject(GetObject(work.get(), id::kSubfolders).get(), id::kCreate, {Var::Text(L"2026"), Var::Text(L"IPF.Task")});
    EXPECT_EQ(GetText(deeper.get(), id::kPath), L"\\\\Store\\Inbox\\Work\\2026");
    EXPECT_EQ(GetText(deeper.get(), id::kItemClass), L"IPM.Task");
    EXPECT_EQ(GetText(work.get(), id::kItemClass), L"");  // made without a class
    Ref found = FolderByPath(session.get(), L"\\\\Store\\Inbox\\Work\\2026");
    EXPECT_EQ(GetText(found.get(), id::kName), L"2026");
    // Each wrong path must fail: a different letter case, a folder that does not exist, a trailing
    // backslash and a single leading backslash, so lookup is case-sensitive and takes only the
    // exact form.
    for (const wchar_t* wrong : {L"\\\\Store\\inbox", L"\\\\Store\\Inbox\\Work\\2027", L"\\\\Store\\Inbox\\", L"\\Store\\Inbox"}) {
        CallResult r = Method(session.get(), id::kFolderByPath, {Var::Text(wrong)});
        EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << std::string(wrong, wrong + wcslen(wrong));
    }
}

// The session's primary store is the one it opened itself, as its top folder's path shows.
TEST_F(MailstoreSession, PrimaryStoreIsTheStoreTheSessionOpened) {
    Ref session = NewSession();
    Ref store = OpenStore(session.get(), temp.File(L"a.pst"), L"Alpha");
    Ref stores = GetObject(session.get(), id::kStores);
    Ref primary = GetObject(stores.get(), id::kPrimary);
    Ref top = GetObject(primary.get(), id::kTopFolder);
    EXPECT_EQ(GetText(top.get(), id::kPath), L"\\\\Alpha");
}

// An item made by Create is counted only once saved; a second save after changing FlagB still
// leaves one item, and reading entry 1 afresh shows the flag.
TEST_F(MailstoreSession, NewItemBelongsToItsFolderOnlyOnceSaved) {
    Ref session = NewSession();
    Ref store = OpenStore(session.get(), temp.File(L"a.pst"), L"A");
    Ref items = GetObject(FolderByPath(session.get(), L"\\\\A\\Inbox").get(), id::kItems);
    Ref item = MethodObject(items.get(), id::kCreate, {Var::Text(L"IPM.Note")});
    EXPECT_EQ(GetText(item.get(), id::kClass), L"IPM.Note");
    EXPECT_EQ(GetLong(items.get(), id::kCount), 0);
    ASSERT_EQ(Method(item.get(), id::kSave).hr, S_OK);
    EXPECT_EQ(GetLong(items.get(), id::kCount), 1);
    // A second save updates the same item rather than adding one.
    ASSERT_EQ(Put(item.get(), id::kFlagB, Var::Bool(true)).hr, S_OK);
    ASSERT_EQ(Method(item.get(), id::kSave).hr, S_OK);
    EXPECT_EQ(GetLong(items.get(), id::kCount), 1);
    Ref again = GetObject(items.get(), id::kEntry, {Var::I4(1)});
    // VARIANT_TRUE is -1, so a bool stored as any other nonzero value would fail this check.
    EXPECT_EQ(Get(again.get(), id::kFlagB).value.v.boolVal, VARIANT_TRUE);
}

TEST_F(MailstoreSession, ContentPersistsAcrossLogoffAndReopen) {
    const std::wstring path = temp.File(L"keep.pst");
    {
        Ref session = NewSession();
        Ref store = OpenStore(session.get(), path, L"Keep");
        Ref inbox = FolderByPath(session.get(), L"\\\\Keep\\Inbox");
        Ref made = MethodObject(GetObject(inbox.get(), id::kSubfolders).get(), id::kCreate, {Var::Text(L"Kept"), Var::Text(L"IPF.Contact")});
        Ref items = GetObject(made.get(), id::kItems);
        // Two items in a folder of contact class are saved with FlagA true, then false; after the
        // reopen, entries 1 and 2 must hold them in that order.
        for (bool flag : {true, false}) {
            Ref item = MethodObject(items.get(), id::kCreate, {Var::Text(L"IPM.Contact")});
            Put(item.get(), id::kFlagA, Var::Bool(flag));
            ASSERT_EQ(Method(item.get(), id::kSave).hr, S_OK);
        }
        ASSERT_EQ(Method(session.get(), id::kLogoff).hr, S_OK);
    }
    Ref session = NewSession();
    // Reopening passes only the path with the other four arguments missing, since this store was
    // made without a password.
    Ref store = MethodObject(session.get(), id::kOpenPstStore, {Var::Text(path), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing()});
    Ref kept = FolderByPath(session.get(), L"\\\\Keep\\Inbox\\Kept");
    EXPECT_EQ(GetText(kept.get(), id::kItemClass), L"IPM.Contact");
    Ref items = GetObject(kept.get(), id::kItems);
    ASSERT_EQ(GetLong(items.get(), id::kCount), 2);
    Ref first = GetObject(items.get(), id::kEntry, {Var::I4(1)});
    Ref second = GetObject(items.get(), id::kEntry, {Var::I4(2)});
    EXPECT_EQ(Get(first.get(), id::kFlagA).value.v.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Get(second.get(), id::kFlagA).value.v.boolVal, VARIANT_FALSE);
    EXPECT_EQ(GetText(first.get(), id::kClass), L"IPM.Contact");
}

// The second file is made in a session of its own that ends with its block, before the session
// under test opens the first.
TEST_F(MailstoreSession, LogoffReleasesTheFileAndTheSessionOpensTheNextSource) {
    const std::wstring a = temp.File(L"a.pst"), b = temp.File(L"b.pst");
    {
        Ref maker = NewSession();
        OpenStore(maker.get(), b, L"Bravo");
    }
    Ref session = NewSession();
    Ref first = OpenStore(session.get(), a, L"Alpha");
    // The test expects the open store to hold its file, so the file system refuses to delete it.
    EXPECT_FALSE(DeleteFileW(a.c_str())) << "an open store's file must stay while the session is logged on";
    ASSERT_EQ(Method(session.get(), id::kLogoff).hr, S_OK);
    // The same session, once logged off, must open another file and no longer find the first
    // store's folders.
    Ref second = MethodObject(session.get(), id::kOpenPstStore, {Var::Text(b), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing()});
    EXPECT_EQ(Method(session.get(), id::kFolderByPath, {Var::Text(L"\\\\Alpha\\Inbox")}).hr, DISP_E_EXCEPTION);
    Ref inbox = FolderByPath(session.get(), L"\\\\Bravo\\Inbox");
    EXPECT_TRUE(DeleteFileW(a.c_str())) << "after the logoff nothing holds the first file";
}

// The copy must answer the callers' members like the source and, once both sessions have logged
// off, dump the same item text.
TEST_F(MailstoreSession, CopyIntoCopiesAllContentAndPropertiesButNotIdentity) {
    const std::wstring source = temp.File(L"source.pst"), json = temp.File(L"source.json"), dest = temp.File(L"dest.pst");
    // The tool builds the source from this description, with members, a body containing a line
    // break and extra properties of four kinds.
    WriteText(json, R"({ "displayName": "Src", "folders": [ { "name": "Inbox", "items": [
        { "class": "IPM.Note", "subject": "Quarterly", "body": "Numbers\nand more", "keyTextA": "a-1", "keyTextB": "b-2",
          "keyInteger": -7, "keyDate": "2026-12-14T13:07:43", "keyObjectNumber": 3, "flagA": true, "flagB": true,
          "properties": { "x.sender": "ann@example.com", "x.size": 1234, "x.read": false, "x.ratio": 0.25 } } ] } ] })");
    ASSERT_EQ(RunTool({L"make", source, json}).exitCode, 0u);
    Ref srcSession = NewSession();
    Ref destSession = NewSession();
    MethodObject(srcSession.get(), id::kOpenPstStore, {Var::Text(source), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing()});
    OpenStore(destSession.get(), dest, L"Dst");
    Ref srcItems = GetObject(FolderByPath(srcSession.get(), L"\\\\Src\\Inbox").get(), id::kItems);
    Ref destItems = GetObject(FolderByPath(destSession.get(), L"\\\\Dst\\Inbox").get(), id::kItems);
    Ref item = GetObject(srcItems.get(), id::kEntry, {Var::I4(1)});
    Ref copy = MethodObject(destItems.get(), id::kCreate, {Var::Text(L"IPM.Note")});
    // CopyInto fills an unsaved item of the destination; only that item's own Save adds it there,
    // and the source item stays.
    ASSERT_EQ(Method(item.get(), id::kCopyInto, {Var::Object(copy.get())}).hr, S_OK);
    EXPECT_EQ(GetLong(destItems.get(), id::kCount), 0) << "the copy is not saved yet";
    ASSERT_EQ(Method(copy.get(), id::kSave).hr, S_OK);
    EXPECT_EQ(GetLong(destItems.get(), id::kCount), 1);
    EXPECT_EQ(GetLong(srcItems.get(), id::kCount), 1) << "the source keeps its item";
    // The members the callers read answer the same on both.
    for (DISPID member : {id::kClass, id::kSubject, id::kKeyTextA, id::kKeyTextB})
        EXPECT_EQ(GetText(copy.get(), member), GetText(item.get(), member)) << std::hex << member;
    EXPECT_EQ(GetLong(copy.get(), id::kKeyInteger), -7);
    // The dates are compared as the raw DATE doubles, so the copy must keep the exact value.
    EXPECT_EQ(Get(copy.get(), id::kKeyDate).value.v.date, Get(item.get(), id::kKeyDate).value.v.date);
    EXPECT_EQ(GetLong(GetObject(copy.get(), id::kKeyObject).get(), id::kKeyNumber), 3);
    Method(srcSession.get(), id::kLogoff);
    Method(destSession.get(), id::kLogoff);
    // And what is not a member (body, further properties) arrives too.
    ToolRun src = RunTool({L"dump", source}), dst = RunTool({L"dump", dest});
    // Cuts from the first IPM.Note class key to just before the first closing brace after the
    // properties key, which ends a flat properties object. With no class key it gives an empty
    // text, which the next check refuses, so two empty texts cannot pass as equal.
    auto itemText = [](const std::string& dump) {
        size_t at = dump.find("\"class\": \"IPM.Note\"");
        return at == std::string::npos ? std::string() : dump.substr(at, dump.find('}', dump.find("\"properties\"", at)) - at);
    };
    EXPECT_FALSE(itemText(src.out).empty());
    EXPECT_EQ(itemText(dst.out), itemText(src.out));
}

// The store is made with a password in a block of its own, then opened by a fresh session.
TEST_F(MailstoreSession, ProtectedStoreOpensOnlyWithItsPassword) {
    const std::wstring path = temp.File(L"locked.pst");
    {
        Ref session = NewSession();
        OpenStore(session.get(), path, L"Locked", L"Sesam");
    }
    Ref session = NewSession();
    struct Attempt {
        Var password;
        HRESULT expected;
        const wchar_t* text;
    } attempts[] = {{Var::Missing(), DISP_E_EXCEPTION, L"protected by a password"},
                    {Var::Text(L"sesam"), DISP_E_EXCEPTION, L"wrong"},
                    {Var::Text(L"Sesam"), S_OK, nullptr}};
    // All three attempts run in one session. The missing password and the one differing only in
    // the case of its first letter must fail with their texts, and the exact password must still
    // open the store after those failures.
    for (const auto& a : attempts) {
        CallResult r = Method(session.get(), id::kOpenPstStore, {Var::Text(path), Var::Missing(), Var::Missing(), a.password, Var::Missing()});
        EXPECT_EQ(r.hr, a.expected);
        if (a.text) EXPECT_NE(r.exception.find(a.text), std::wstring::npos);
    }
}

// A lone surrogate has no UTF-8 form of its own: such a password would share its hash with U+FFFD.
TEST_F(MailstoreSession, APasswordWithAnUnpairedSurrogateIsRefusedAndOpensNothing) {
    const std::wstring refused = temp.File(L"refused.pst");
    Ref session = NewSession();
    // Asking to create a store with a lone high surrogate as password must fail and leave no file
    // at the path.
    CallResult create = Method(session.get(), id::kOpenPstStore,
                               {Var::Text(refused), Var::Missing(), Var::Missing(), Var::Text(L"\xD800"), Var::Missing()});
    EXPECT_EQ(create.hr, DISP_E_EXCEPTION);
    EXPECT_NE(create.exception.find(L"unpaired surrogate"), std::wstring::npos);
    EXPECT_EQ(GetFileAttributesW(refused.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing is written";

    const std::wstring replaced = temp.File(L"replaced.pst");
    // A store protected by U+FFFD itself must then refuse the lone surrogate as a wrong password
    // rather than open.
    OpenStore(session.get(), replaced, L"Replaced", L"\xFFFD");
    Method(session.get(), id::kLogoff);
    CallResult open = Method(session.get(), id::kOpenPstStore,
                             {Var::Text(replaced), Var::Missing(), Var::Missing(), Var::Text(L"\xD800"), Var::Missing()});
    EXPECT_EQ(open.hr, DISP_E_EXCEPTION);
    EXPECT_NE(open.exception.find(L"is wrong"), std::wstring::npos);
}

TEST_F(MailstoreSession, ForeignOrDamagedFilesFailToOpenAndStayUnchanged) {
    // A good store to damage: its second record is cut into.
    const std::wstring good = temp.File(L"good.pst");
    {
        Ref session = NewSession();
        OpenStore(session.get(), good, L"Good");
    }
    // Flipping every bit of the byte at offset 40 damages an otherwise good store.
    std::vector<uint8_t> damaged = ReadBytes(good);
    damaged[40] ^= 0xFF;
    struct Case {
        const wchar_t* name;
        std::vector<uint8_t> bytes;
        const wchar_t* text;
    } cases[] = {
        {L"real.pst", {'!', 'B', 'D', 'N', 0x12, 0x34, 0x56, 0x78, 'S', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, L"Outlook personal-folders (PST) file"},
        {L"empty.pst", {}, L"not a store file"},
        {L"text.pst", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!'}, L"not a store file"},
        {L"damaged.pst", damaged, L"damaged"},
    };
    Ref session = NewSession();
    // Each case is written to a file of its own named after the case, and opening it must fail
    // with the case's text and the file's path.
    for (const auto& c : cases) {
        const std::wstring path = temp.File(c.name);
        WriteBytes(path, c.bytes);
        FileState before = StateOf(path);
        CallResult r = Method(session.get(), id::kOpenPstStore, {Var::Text(path), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing()});
        EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << std::wstring(c.name).size();
        EXPECT_NE(r.exception.find(c.text), std::wstring::npos) << std::string(r.exception.begin(), r.exception.end());
        EXPECT_NE(r.exception.find(path), std::wstring::npos) << "the text names the file";
        // The state recorded before the open must match the one after, so a failed open may not
        // change the file at all.
        EXPECT_TRUE(StateOf(path) == before) << "the file must not change";
    }
}

TEST_F(MailstoreSession, OpeningASourceLeavesItsBytesAndTimesAndLetsOthersRead) {
    const std::wstring path = temp.File(L"source.pst"), json = temp.File(L"source.json");
    WriteText(json, R"({ "displayName": "Src", "folders": [ { "name": "Inbox", "items": [ { "subject": "one" }, { "subject": "two" } ],
                         "folders": [ { "name": "Sub", "items": [ { "subject": "three" } ] } ] } ] })");
    ASSERT_EQ(RunTool({L"make", path, json}).exitCode, 0u);
    FileState before = StateOf(path);
    Sleep(50);  // so that any write would show in the time stamps
    {
        Ref session = NewSession();
        MethodObject(session.get(), id::kOpenPstStore, {Var::Text(path), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing()});
        Ref inbox = FolderByPath(session.get(), L"\\\\Src\\Inbox");
        Ref items = GetObject(inbox.get(), id::kItems);
        // The loop bound calls GetLong again on each pass, so Count is asked once per item read.
        for (long i = 1; i <= GetLong(items.get(), id::kCount); ++i) {
            Ref item = GetObject(items.get(), id::kEntry, {Var::I4(i)});
            GetText(item.get(), id::kSubject);
            Get(item.get(), id::kFlagA);
        }
        // This handle asks for read access and shares only reading, so it opens only if the
        // session's own handle holds no write access and lets others read.
        HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(other, INVALID_HANDLE_VALUE) << "another reader can open the source meanwhile";
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
        // Both results are ignored; the test only needs the file state after the session ends to
        // match the one recorded before.
        Method(session.get(), id::kStoreNoArg);
        Method(session.get(), id::kLogoff);
    }
    EXPECT_TRUE(StateOf(path) == before);
}

TEST_F(MailstoreSession, VersionTextFollowsTheOutlookStandIn) {
    Ref session = NewSession();
    // With nothing set, the version is an empty text.
    EXPECT_EQ(GetText(session.get(), id::kVersion), L"");
    ASSERT_EQ(RunTool({L"outlook", L"set", L"--version", L"16.0.4266", L"--profile", L"Main"}).exitCode, 0u);
    EXPECT_EQ(GetText(session.get(), id::kVersion), L"16.0.4266");
    EXPECT_EQ(GetText(GetObject(session.get(), id::kProfiles).get(), id::kDefaultProfile), L"Main");
    ASSERT_EQ(RunTool({L"outlook", L"clear"}).exitCode, 0u);
    EXPECT_EQ(GetText(session.get(), id::kVersion), L"");
    EXPECT_EQ(GetText(GetObject(session.get(), id::kProfiles).get(), id::kDefaultProfile), L"");
}

}  // namespace
