// Store files of the older formats 2 and 3, as this library wrote them before: they open as
// before, an open or a read-only session leaves them as they are, and their first write through the
// server appends a record that switches the rest of the file to the current format, then its own.
// The file stays the same file: every byte it held, its attributes, times, security, links and id.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <iostream>
#include <iterator>

#include "mailstore_test_support.h"

using namespace mstest;

namespace {

#include "format2_store_bytes.inc"
#include "format3_store_bytes.inc"

const std::wstring kInbox = L"\\\\Old Store\\Inbox";
// The record that the first write appends before its own: its type and its size.
constexpr uint32_t kFormatSwitchType = 4;
constexpr size_t kFormatSwitchSize = 32;

struct OldFormat {
    const char* name;
    uint32_t version;
    std::vector<uint8_t> bytes;
};

const OldFormat kOldFormats[] = {
    {"Format2", 2, {std::begin(kFormat2Store), std::end(kFormat2Store)}},
    {"Format3", 3, {std::begin(kFormat3Store), std::end(kFormat3Store)}},
};

void PrintTo(const OldFormat& f, std::ostream* os) { *os << f.name; }

// The file (or the bytes given) alone in a folder, with an Outlook stand-in of its own.
struct OldFile {
    explicit OldFile(const std::vector<uint8_t>& bytes) { WriteBytes(path, bytes); }
    TempFolder temp;
    PrivateOutlook outlook;
    Apartment apartment;
    const std::wstring path = temp.File(L"old.pst");
};

IDispatch* Inbox(IDispatch* session, Ref& holder) {
    holder = MethodObject(session, id::kFolderByPath, {Var::Text(kInbox)});
    return holder.get();
}

long InboxCount(IDispatch* session) {
    Ref inbox;
    Ref items = GetObject(Inbox(session, inbox), id::kItems);
    return GetLong(items.get(), id::kCount);
}

// A new item of the class, saved.
void NewItem(IDispatch* session, const wchar_t* itemClass) {
    Ref inbox;
    Ref items = GetObject(Inbox(session, inbox), id::kItems);
    Ref item = MethodObject(items.get(), id::kCreate, {Var::Text(itemClass)});
    ASSERT_EQ(Method(item.get(), id::kSave).hr, S_OK);
}

class MailstoreOlderFormat : public testing::TestWithParam<OldFormat> {};

TEST_P(MailstoreOlderFormat, OpensAsBeforeAndNeitherADumpNorAReadingSessionChangesIt) {
    const OldFile file(GetParam().bytes);
    const std::wstring& path = file.path;
    const FileState before = StateOf(path);
    ToolRun dump = RunTool({L"dump", path});
    EXPECT_EQ(dump.exitCode, 0u) << dump.err;
    EXPECT_EQ(dump.out, kFormat2StoreDump);
    {
        Ref session = NewSession();
        OpenStore(session.get(), path);
        Ref inbox;
        Ref items = GetObject(Inbox(session.get(), inbox), id::kItems);
        ASSERT_EQ(GetLong(items.get(), id::kCount), 1);
        EXPECT_EQ(GetText(GetObject(items.get(), id::kEntry, {Var::I4(1)}).get(), id::kSubject), L"Quarterly figures");
        Method(session.get(), id::kLogoff);
    }
    EXPECT_TRUE(StateOf(path) == before) << "reading a file of an older format must not change it";
}

// What the file system keeps about a file, as far as Wine shows it: its attributes, its creation
// time, its security descriptor (owner, group and access list), its file id and its names. Wine
// keeps no streams beside a file's data (a name with a colon is a file of its own there), so none
// is checked.
struct Kept {
    DWORD attributes = 0;
    FILETIME created{};
    std::vector<uint8_t> security;
    ULONGLONG fileId = 0;
    DWORD links = 0;
    bool operator==(const Kept& o) const {
        return attributes == o.attributes && CompareFileTime(&created, &o.created) == 0 && security == o.security &&
               fileId == o.fileId && links == o.links;
    }
};

void PrintTo(const Kept& k, std::ostream* os) {
    *os << "attributes 0x" << std::hex << k.attributes << ", created 0x" << k.created.dwHighDateTime << ':' << k.created.dwLowDateTime
        << ", file id 0x" << k.fileId << std::dec << ", " << k.links << " names, security descriptor of " << k.security.size()
        << " bytes";
}

constexpr SECURITY_INFORMATION kSecurityParts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

Kept KeptOf(const std::wstring& path) {
    Kept k;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    k.attributes = data.dwFileAttributes;
    k.created = data.ftCreationTime;
    DWORD need = 0;
    GetFileSecurityW(path.c_str(), kSecurityParts, nullptr, 0, &need);
    k.security.resize(need);
    EXPECT_TRUE(GetFileSecurityW(path.c_str(), kSecurityParts, k.security.data(), need, &need));
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_TRUE(h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info));
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    k.fileId = ULONGLONG(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    k.links = info.nNumberOfLinks;
    return k;
}

// Lets only the file's owner at it, where a new file would take its folder's inherited access.
void OwnerOnly(const std::wstring& path) {
    DWORD need = 0;
    GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &need);
    std::vector<uint8_t> sd(need);
    ASSERT_TRUE(GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, sd.data(), need, &need));
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(sd.data(), &owner, &defaulted) && owner);
    LPWSTR ownerText = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidW(owner, &ownerText));
    const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(ownerText) + L")";
    LocalFree(ownerText);
    PSECURITY_DESCRIPTOR only = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &only, nullptr));
    EXPECT_TRUE(SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, only));
    LocalFree(only);
}

// Whether the file system shows a creation time that a write to the file leaves alone. Where Wine
// reads no birth time from the file system, it shows the time of the file's last change instead.
bool ShowsCreationTimes(const TempFolder& temp) {
    const std::wstring probe = temp.File(L"probe");
    WriteText(probe, "a");
    const FILETIME before = KeptOf(probe).created;
    Sleep(20);
    HANDLE h = CreateFileW(probe.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD wrote = 0;
    EXPECT_TRUE(h != INVALID_HANDLE_VALUE && WriteFile(h, "b", 1, &wrote, nullptr));
    CloseHandle(h);
    const FILETIME after = KeptOf(probe).created;
    DeleteFileW(probe.c_str());
    return CompareFileTime(&before, &after) == 0;
}

// A hidden system file that only its owner may read, with a second name, and another session holding
// it open to read: the first write goes through, and the file is the same file as before with
// everything it held, the switch and the new item after.
TEST_P(MailstoreOlderFormat, TheFirstWriteKeepsTheFileAndWhatTheFileSystemKeepsAboutIt) {
    const OldFile file(GetParam().bytes);
    const std::wstring& path = file.path;
    const bool showsCreationTimes = ShowsCreationTimes(file.temp);
    if (!showsCreationTimes) std::cout << "[ NOTE     ] creation times not compared: this file system shows none that outlasts a write\n";
    const std::wstring link = file.temp.File(L"second name.pst");
    ASSERT_TRUE(CreateHardLinkW(link.c_str(), path.c_str(), nullptr));
    OwnerOnly(path);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    const Kept before = KeptOf(path);
    ASSERT_EQ(before.attributes, DWORD(0x26));
    ASSERT_EQ(before.links, 2u);
    const std::vector<uint8_t> old = ReadBytes(path);

    Ref reading = NewSession(), writing = NewSession();
    OpenStore(reading.get(), path);
    OpenStore(writing.get(), path);
    NewItem(writing.get(), L"IPM.Note.Upgraded");
    EXPECT_EQ(InboxCount(reading.get()), 1) << "the reading session still answers from what it read";

    Kept now = KeptOf(path);
    if (!showsCreationTimes) now.created = before.created;
    EXPECT_EQ(now, before) << "what the file system keeps about the file changed";
    const std::vector<uint8_t> after = ReadBytes(path);
    ASSERT_GT(after.size(), old.size() + kFormatSwitchSize);
    EXPECT_TRUE(std::equal(old.begin(), old.end(), after.begin())) << "a byte the file held changed";
    EXPECT_EQ(U32At(after, old.size() + 4), kFormatSwitchType) << "the switch follows the old records";
    EXPECT_EQ(ReadBytes(link), after) << "the second name is of the same file";
    EXPECT_EQ(file.temp.Files(), (std::vector<std::wstring>{L"old.pst", L"second name.pst"})) << "no file was made beside it";
    EXPECT_EQ(Method(reading.get(), id::kLogoff).hr, S_OK);
    EXPECT_EQ(Method(writing.get(), id::kLogoff).hr, S_OK);

    const ToolRun dump = RunTool({L"dump", path});
    ASSERT_EQ(dump.exitCode, 0u) << dump.err;
    EXPECT_NE(dump.out.find("IPM.Note.Upgraded"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("Quarterly figures"), std::string::npos) << dump.out;
}

INSTANTIATE_TEST_SUITE_P(Mailstore, MailstoreOlderFormat, testing::ValuesIn(kOldFormats),
                         [](const testing::TestParamInfo<OldFormat>& i) { return std::string(i.param.name); });

struct FirstWrite {
    const char* name;
    void (*write)(IDispatch* session);
    const char* added;  // what the dump after the write holds that the one before does not
};

const FirstWrite kFirstWrites[] = {
    {"SaveOfAKnownItemUnchanged",
     [](IDispatch* session) {
         Ref inbox;
         Ref items = GetObject(Inbox(session, inbox), id::kItems);
         ASSERT_EQ(Method(GetObject(items.get(), id::kEntry, {Var::I4(1)}).get(), id::kSave).hr, S_OK);
     },
     nullptr},
    {"SaveOfANewItem", [](IDispatch* session) { NewItem(session, L"IPM.Note.Upgraded"); }, "IPM.Note.Upgraded"},
    {"NewFolder",
     [](IDispatch* session) {
         Ref inbox;
         Ref subfolders = GetObject(Inbox(session, inbox), id::kSubfolders);
         MethodObject(subfolders.get(), id::kCreate, {Var::Text(L"Made after the upgrade"), Var::Missing()});
     },
     "Made after the upgrade"},
};

void PrintTo(const FirstWrite& w, std::ostream* os) { *os << w.name; }

class MailstoreOlderFormatFirstWrite : public testing::TestWithParam<std::tuple<OldFormat, FirstWrite, bool>> {};

// The file whole, or with its last record cut short by a write that a crash ended (cut off before
// the switch, as before any write).
TEST_P(MailstoreOlderFormatFirstWrite, AppendsTheSwitchToTheCurrentFormatAfterTheOldRecordsThenItsOwn) {
    const auto& [format, write, torn] = GetParam();
    std::vector<uint8_t> old = format.bytes;
    if (torn) old.resize(old.size() - 7);
    const OldFile file(old);
    const std::wstring& path = file.path;
    const ToolRun before = RunTool({L"dump", path});
    ASSERT_EQ(before.exitCode, 0u) << before.err;
    if (!torn) {
        EXPECT_EQ(before.out, kFormat2StoreDump);
    }
    const std::vector<size_t> oldStarts = RecordStarts(old);
    const size_t whole = torn ? oldStarts[oldStarts.size() - 2] : old.size();

    Ref session = NewSession();
    OpenStore(session.get(), path);
    write.write(session.get());
    const std::vector<uint8_t> upgraded = ReadBytes(path);
    ASSERT_GT(upgraded.size(), whole + kFormatSwitchSize);
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + static_cast<long>(whole), upgraded.begin())) << "the old records stay as they are";
    EXPECT_EQ(U32At(upgraded, 8), format.version) << "the header stays";
    EXPECT_EQ(U32At(upgraded, whole), 16u) << "the switch's payload length";
    EXPECT_EQ(U32At(upgraded, whole + 4), kFormatSwitchType);
    EXPECT_EQ(file.temp.Files(), std::vector<std::wstring>{L"old.pst"});
    // Up to the switch, the file holds what it held before the write.
    const std::wstring switched = file.temp.File(L"switched.pst");
    WriteBytes(switched, std::vector<uint8_t>(upgraded.begin(), upgraded.begin() + static_cast<long>(whole + kFormatSwitchSize)));
    EXPECT_EQ(RunTool({L"dump", switched}).out, before.out);
    // A later write appends one record and leaves the bytes before it alone.
    NewItem(session.get(), L"IPM.Note.Later");
    const std::vector<uint8_t> later = ReadBytes(path);
    EXPECT_TRUE(later.size() > upgraded.size() && std::equal(upgraded.begin(), upgraded.end(), later.begin()));
    EXPECT_EQ(Method(session.get(), id::kLogoff).hr, S_OK);

    const ToolRun after = RunTool({L"dump", path});
    ASSERT_EQ(after.exitCode, 0u) << after.err;
    if (write.added) {
        EXPECT_NE(after.out.find(write.added), std::string::npos) << after.out;
    }
    EXPECT_NE(after.out.find("IPM.Note.Later"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Mailstore, MailstoreOlderFormatFirstWrite,
                         testing::Combine(testing::ValuesIn(kOldFormats), testing::ValuesIn(kFirstWrites), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<OldFormat, FirstWrite, bool>>& i) {
                             return std::string(std::get<0>(i.param).name) + std::get<1>(i.param).name +
                                    (std::get<2>(i.param) ? "OnATornFile" : "");
                         });

}  // namespace
