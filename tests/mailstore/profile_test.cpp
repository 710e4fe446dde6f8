// The Outlook stand-in's profiles: attaching a store, and seeing it from a new profile session.
#include <gtest/gtest.h>

#include <algorithm>

#include "mailstore_test_support.h"

using namespace mstest;

namespace {

class MailstoreProfile : public testing::Test {
protected:
    void SetUp() override {
        ToolRun run = RunTool({L"outlook", L"set", L"--version", L"16.0", L"--profile", L"Work"});
        ASSERT_EQ(run.exitCode, 0u) << run.err;
    }
    // Logs on by the profile name with the other five arguments missing. It uses EXPECT because
    // ASSERT cannot return a value, so on failure the caller still gets the session and fails
    // later on its own checks.
    Ref ProfileSession() {
        Ref session = NewSession();
        CallResult r = Method(session.get(), id::kLogon, {Var::Text(L"Work"), Var::Missing(), Var::Missing(), Var::Missing(),
                                                          Var::Missing(), Var::Missing()});
        EXPECT_EQ(r.hr, S_OK) << std::string(r.exception.begin(), r.exception.end());
        return session;
    }
    // Creates the store in a session of its own, which goes out of scope at the return; the tests
    // then attach the file from other sessions.
    std::wstring MakeStore(const std::wstring& file, const std::wstring& name, const std::wstring& password) {
        const std::wstring path = temp.File(file);
        Ref session = NewSession();
        OpenStore(session.get(), path, name, password);
        return path;
    }

    Apartment apartment;
    TempFolder temp;
    PrivateOutlook outlook;
};

// After the attach and logoff, a second logon with every argument missing is expected to see the
// attached store as its primary store, and the profile listing to show it without a password.
TEST_F(MailstoreProfile, AttachedStoreIsVisibleThroughANewProfileSession) {
    const std::wstring path = MakeStore(L"result.pst", L"Result", L"");
    {
        Ref session = ProfileSession();
        Ref stores = GetObject(session.get(), id::kStores);
        CallResult r = Method(stores.get(), id::kAttach, {Var::Text(path), Var::I4(1), Var::Text(L"Result")});
        ASSERT_EQ(r.hr, S_OK) << std::string(r.exception.begin(), r.exception.end());
        Method(session.get(), id::kLogoff);
    }
    Ref session = NewSession();
    ASSERT_EQ(Method(session.get(), id::kLogon, {Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing(),
                                                 Var::Missing()}).hr, S_OK);
    Ref primary = GetObject(GetObject(session.get(), id::kStores).get(), id::kPrimary);
    EXPECT_EQ(GetText(GetObject(primary.get(), id::kTopFolder).get(), id::kPath), L"\\\\Result");
    Ref inbox = MethodObject(session.get(), id::kFolderByPath, {Var::Text(L"\\\\Result\\Inbox")});
    EXPECT_EQ(GetText(inbox.get(), id::kName), L"Inbox");

    ToolRun list = RunTool({L"profile-stores", L"Work"});
    ASSERT_EQ(list.exitCode, 0u) << list.err;
    // These searches match the listing's exact spacing, one blank after each colon, so a change of
    // layout fails them even when the content is the same.
    EXPECT_NE(list.out.find("\"displayName\": \"Result\""), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\"hasPassword\": false"), std::string::npos) << list.out;
}

TEST_F(MailstoreProfile, ProtectedStoreIsAttachedWithItsPasswordKeptSealed) {
    const std::wstring password = L"Profile-Secret-77";
    const std::wstring path = MakeStore(L"locked.pst", L"Locked", password);
    {
        Ref session = ProfileSession();
        Ref stores = GetObject(session.get(), id::kStores);
        CallResult r = Method(stores.get(), id::kAttachWithPassword,
                              {Var::Text(path), Var::I4(1), Var::Text(L"Locked"), Var::Text(password), Var::Int(1), Var::I4(1)});
        ASSERT_EQ(r.hr, S_OK) << std::string(r.exception.begin(), r.exception.end());
        Method(session.get(), id::kLogoff);
    }
    // A new profile session opens the protected store with what the profile keeps.
    Ref session = ProfileSession();
    Ref inbox = MethodObject(session.get(), id::kFolderByPath, {Var::Text(L"\\\\Locked\\Inbox")});
    EXPECT_TRUE(inbox);
    ToolRun list = RunTool({L"profile-stores"});
    EXPECT_NE(list.out.find("\"hasPassword\": true"), std::string::npos) << list.out;

    // No registry value of the stand-in holds the password in the clear.
    size_t valuesSeen = 0;
    // A lambda cannot name itself, so it takes itself as its first argument; it checks each value
    // of a key, then recurses into each subkey. The first RegEnumValueW call, with no data buffer,
    // only learns the size, and nameLen is reset because that call overwrote it with the name's
    // length.
    auto scan = [&](auto& self, HKEY parent, const std::wstring& sub) -> void {
        HKEY key;
        if (RegOpenKeyExW(parent, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD nameLen = 256, size = 0, type = 0;
            if (RegEnumValueW(key, i, name, &nameLen, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
            std::vector<uint8_t> data(size);
            nameLen = 256;
            RegEnumValueW(key, i, name, &nameLen, nullptr, &type, data.data(), &size);
            ++valuesSeen;
            EXPECT_FALSE(HoldsText(data, password)) << "value " << valuesSeen;
        }
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD nameLen = 256;
            if (RegEnumKeyExW(key, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            self(self, key, name);
        }
        RegCloseKey(key);
    };
    scan(scan, HKEY_CURRENT_USER, outlook.key());
    // Without this floor, a scan that opened no key would see no values and pass every check above
    // by default.
    EXPECT_GE(valuesSeen, 5u) << "the scan must have seen the profile's values";
}

TEST_F(MailstoreProfile, AttachingTheSameFileTwiceKeepsOneEntry) {
    const std::wstring path = MakeStore(L"once.pst", L"Once", L"");
    for (int round = 0; round < 2; ++round) {
        Ref session = ProfileSession();
        Ref stores = GetObject(session.get(), id::kStores);
        ASSERT_EQ(Method(stores.get(), id::kAttach, {Var::Text(path), Var::I4(1), Var::Text(L"Once")}).hr, S_OK);
    }
    ToolRun list = RunTool({L"profile-stores"});
    size_t first = list.out.find("\"path\"");
    ASSERT_NE(first, std::string::npos) << list.out;
    // Searching again from one past the first match must find nothing, so the listing holds
    // exactly one path entry.
    EXPECT_EQ(list.out.find("\"path\"", first + 1), std::string::npos) << list.out;
}

}  // namespace
