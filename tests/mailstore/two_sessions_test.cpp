// A session writes only onto the bytes that its open read. Session B opens a store; before B's first
// save, something else writes the file: another session in another process (the item copier) saves
// a note over the torn tail that B saw, as long as that tail was, or another program changes bytes
// in place, or another session holds the file open for writing. B's save is refused with a message
// that says why, nothing is cut or written, and what the other one wrote stays.
#include <gtest/gtest.h>

#include <algorithm>

#include "mailstore/text_convert.h"
#include "mailstore_test_support.h"

using namespace mstest;
namespace journal = mailstore::journal;

namespace {

const Notes kTwoNotes = {{L"Item 1", L"Short"}, {L"Item 2", std::wstring(300, L'b')}};
const std::wstring kChanged = L"another program has changed it since it was opened";

// Saves the source's one note into the destination's Inbox from a process of its own.
void SaveFromAnotherProcess(const std::wstring& source, const std::wstring& destination) {
    const std::wstring copier = ProgramBeside(L"mailstore_item_copier.exe");
    const ToolRun run = RunProgram(copier, L"\"" + copier + L"\" \"" + source + L"\" \"" + destination + L"\" \"\" 1 1");
    EXPECT_EQ(run.exitCode, 0u) << run.err;
}

struct Fixture {
    TempFolder temp;
    PrivateOutlook outlook;
    Apartment apartment;
    const std::wstring path = temp.File(L"shared.pst");
    const std::wstring source = temp.File(L"source.pst");
    uint32_t format = 4;
    std::vector<uint8_t> whole;  // the store of two notes, whole
    size_t second = 0;           // where the second note's record starts

    explicit Fixture(uint32_t f) : format(f), whole(StoreBytes(f, 1, kTwoNotes)) {
        const std::vector<size_t> starts = RecordStarts(whole);
        second = starts[starts.size() - 2];
        WriteBytes(source, StoreBytes(journal::kFormat, 1, {{L"Saved by A", L"From the other process"}}));
    }
    // The store with the second note's record cut to the length that A's save appends after the
    // first note (in a file of an older format, with the switch), so that the file is as long after
    // A's save as before it: as a crash leaves a record, and a save of the same kind then writes one.
    std::vector<uint8_t> TornToTheLengthOfASave() {
        const std::wstring probe = temp.File(L"probe.pst");
        WriteBytes(probe, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(second)));
        SaveFromAnotherProcess(source, probe);
        const size_t saved = ReadBytes(probe).size();
        EXPECT_LT(saved, whole.size()) << "the second note's record must be longer than what A appends";
        return std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(saved));
    }
    OpenedInbox Inbox() {
        Ref session = NewSession();
        const OpenedInbox opened = OpenInbox(session.get(), path);
        EXPECT_EQ(opened.error, L"");
        return opened;
    }
};

// Overwrites bytes of the file in place, from `at` on, leaving its length.
void OverwriteInPlace(const std::wstring& path, size_t at, const std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER place;
    place.QuadPart = static_cast<LONGLONG>(at);
    DWORD wrote = 0;
    EXPECT_TRUE(SetFilePointerEx(h, place, nullptr, FILE_BEGIN) && WriteFile(h, bytes.data(), DWORD(bytes.size()), &wrote, nullptr));
    CloseHandle(h);
}

FILETIME LastWriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    return data.ftLastWriteTime;
}

struct Interleaving {
    const char* name;
    uint32_t format;
    // Writes the file that B opens; returns it.
    std::vector<uint8_t> (*before)(Fixture& f);
    // What happens between B's open and B's save; B's session is given, open on the file.
    void (*meanwhile)(Fixture& f, IDispatch* b);
    const wchar_t* refusal;                // what B's save is refused with
    std::vector<std::wstring> subjects;    // the subjects of what the Inbox holds in the end (C's item has none)
};

std::vector<uint8_t> Torn(Fixture& f) { return f.TornToTheLengthOfASave(); }
std::vector<uint8_t> Whole(Fixture& f) { return f.whole; }

void AnotherProcessSaves(Fixture& f, IDispatch*) {
    const size_t length = ReadBytes(f.path).size();
    SaveFromAnotherProcess(f.source, f.path);
    EXPECT_EQ(ReadBytes(f.path).size(), length) << "the file's length alone cannot tell that A saved";
}

const std::vector<std::wstring> kFirstAndA = {L"Item 1", L"Saved by A"};

const Interleaving kInterleavings[] = {
    {"AnotherProcessSavesOverTheTornTail", 4, Torn, AnotherProcessSaves, kChanged.c_str(), kFirstAndA},
    {"AnotherProcessSavesOverTheTornTailOfAFileOfFormat3", 3, Torn, AnotherProcessSaves, kChanged.c_str(), kFirstAndA},
    {"AnotherProcessSavesOverTheTornTailOfAFileOfFormat2", 2, Torn, AnotherProcessSaves, kChanged.c_str(), kFirstAndA},
    // Another store of the same length written over it in place, on a later tick of the file
    // system's clock than the file's own last write.
    {"AnotherProgramWritesOtherRecordsOfTheSameLengthInPlace", 4, Whole,
     [](Fixture& f, IDispatch*) {
         Sleep(50);
         OverwriteInPlace(f.path, 0, StoreBytes(4, 1, {{L"Item 1", L"Short"}, {L"Item 9", std::wstring(300, L'c')}}));
     },
     kChanged.c_str(), {L"Item 1", L"Item 9"}},
    // Other bytes over the torn tail, and the last-write time set back as it was.
    {"AnotherProgramWritesOverTheTornTailAndKeepsItsTime", 4, Torn,
     [](Fixture& f, IDispatch*) {
         const FILETIME written = LastWriteTime(f.path);
         const size_t length = ReadBytes(f.path).size();
         OverwriteInPlace(f.path, f.second + 20, std::vector<uint8_t>(length - f.second - 20, 'x'));
         HANDLE h = CreateFileW(f.path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
         EXPECT_TRUE(h != INVALID_HANDLE_VALUE && SetFileTime(h, nullptr, nullptr, &written));
         CloseHandle(h);
     },
     kChanged.c_str(), {L"Item 1"}},
    // Session C saves first and so holds the file open for writing while B saves; it logs off after.
    {"AnotherSessionHoldsItOpenForWriting", 4, Torn, nullptr,
     L"another session or program holds it open for writing", {L"Item 1", L""}},
};

void PrintTo(const Interleaving& i, std::ostream* os) { *os << i.name; }

class MailstoreTwoSessions : public testing::TestWithParam<Interleaving> {};

TEST_P(MailstoreTwoSessions, ASaveAfterAnotherWriteIsRefusedAndCutsNothing) {
    const Interleaving& step = GetParam();
    Fixture f(step.format);
    WriteBytes(f.path, step.before(f));

    Ref b = NewSession();
    Ref bInbox = InboxOfStore(b.get(), OpenStore(b.get(), f.path).get());
    Ref c = NewSession();
    if (step.meanwhile) {
        step.meanwhile(f, b.get());
    } else {
        Ref cInbox = InboxOfStore(c.get(), OpenStore(c.get(), f.path).get());
        const CallResult saved = SaveNewItem(cInbox.get(), L"IPM.Note.SavedByC");
        ASSERT_EQ(saved.hr, S_OK) << mailstore::ToUtf8(saved.exception);
    }
    const std::vector<uint8_t> before = ReadBytes(f.path);
    const CallResult refused = SaveNewItem(bInbox.get(), L"IPM.Note.SavedByB");
    EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
    EXPECT_NE(refused.exception.find(step.refusal), std::wstring::npos) << mailstore::ToUtf8(refused.exception);
    EXPECT_EQ(ReadBytes(f.path), before) << "B's refused save cut or wrote something";
    EXPECT_EQ(Method(b.get(), id::kLogoff).hr, S_OK);
    EXPECT_EQ(Method(c.get(), id::kLogoff).hr, S_OK);
    const OpenedInbox inbox = f.Inbox();
    EXPECT_EQ(inbox.subjects, step.subjects);
    EXPECT_EQ(std::count(inbox.classes.begin(), inbox.classes.end(), L"IPM.Note.SavedByB"), 0);
}

INSTANTIATE_TEST_SUITE_P(Mailstore, MailstoreTwoSessions, testing::ValuesIn(kInterleavings),
                         [](const testing::TestParamInfo<Interleaving>& i) { return std::string(i.param.name); });

}  // namespace
