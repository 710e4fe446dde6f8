// Whole Merge runs through the real message-store layer: sources made with `mailstore make`, the
// engine run with its real session creation, the new file checked with `mailstore dump`.
#include "engine/end_to_end_fixture.h"

namespace json = mailstore::json;

namespace {

class MergeEndToEnd : public EndToEndRun {
protected:
    // Each run writes one fixed output name, which the tests then dump and look up in the profile.
    MergeEndToEnd() : EndToEndRun(MODE_MERGE) { host.settings.m_strOutputName = L"Morvex_Merge_Based.pst"; }
};

// Six items in Inbox, Inbox/Work, Deleted Items and Projects. Twice matches source two's Twice in
// keyTextA, keyInteger and day, but not in time of day. A has an empty keyTextA and pairs with
// source two's U+0141 subject, which shares its low byte.
const char kSourceOne[] = R"({ "displayName": "Source One", "folders": [
  { "name": "Inbox", "class": "IPF.Note", "items": [
      { "class": "IPM.Note", "subject": "Hello", "body": "first", "keyTextA": "a1", "flagA": true },
      { "class": "IPM.Note", "subject": "Twice", "keyTextA": "same", "keyInteger": 4, "keyDate": "2026-12-14T13:07:43" },
      { "class": "IPM.Note", "subject": "A", "keyTextA": "" } ],
    "folders": [ { "name": "Work", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "W1" } ] } ] },
  { "name": "Deleted Items", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "Trash" } ] },
  { "name": "Projects", "class": "IPF.Task", "items": [ { "class": "IPM.Task", "subject": "T1", "keyTextB": "t" } ] } ] })";

// Four items. Source two's Deleted Items has no items of its own, only the subfolder Old.
const char kSourceTwo[] = R"({ "displayName": "Source Two", "folders": [
  { "name": "Inbox", "class": "IPF.Note", "items": [
      { "class": "IPM.Note", "subject": "Twice", "keyTextA": "same", "keyInteger": 4, "keyDate": "2026-12-14T08:00:00" },
      { "class": "IPM.Note", "subject": "Gr\u00fc\u00dfe \u4e2d\u6587", "keyTextA": "b2" },
      { "class": "IPM.Note", "subject": "\u0141", "keyTextA": "" } ] },
  { "name": "Deleted Items", "class": "IPF.Note", "folders": [
      { "name": "Old", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "O1" } ] } ] } ] })";

// Twice appears once in the result, so two keys on the same day with different times count as one
// item. The result's Deleted Items is empty even though source one's held Trash, while the
// subfolder Old keeps O1. Projects keeps its task folder class.
TEST_F(MergeEndToEnd, TwoSourcesMergeIntoOneNewFileAttachedToTheProfile) {
    const std::wstring one = MakeSource(L"one.pst", kSourceOne);
    const std::wstring two = MakeSource(L"two.pst", kSourceTwo);
    // The sources are captured byte for byte before the run, to show afterwards that the merge
    // left them unchanged.
    const std::string oneBefore = ReadFileBytes(one), twoBefore = ReadFileBytes(two);

    ASSERT_EQ(Run(), 1u);

    json::Value made = DumpStore(NewPath());
    EXPECT_EQ(made.Find(L"displayName")->text, L"Morvex_Merge_Based.pst");
    EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Inbox")),
              (std::vector<std::wstring>{L"Hello", L"Twice", L"A", L"Gr\u00FC\u00DFe \u4E2D\u6587", L"\u0141"}))
        << "the same key on the same day is one item; U+0141 is not taken for the A already there";
    EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Inbox/Work")), (std::vector<std::wstring>{L"W1"}));
    EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Deleted Items")), (std::vector<std::wstring>{}));
    EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Deleted Items/Old")), (std::vector<std::wstring>{L"O1"}));
    ASSERT_NE(DumpFolder(made, L"Projects"), nullptr);
    EXPECT_EQ(DumpFolder(made, L"Projects")->Find(L"class")->text, L"IPF.Task");
    EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Projects")), (std::vector<std::wstring>{L"T1"}));
    const json::Value& hello = DumpFolder(made, L"Inbox")->Find(L"items")->array[0];
    ASSERT_NE(hello.Find(L"flagA"), nullptr);
    EXPECT_TRUE(hello.Find(L"flagA")->boolean);
    EXPECT_EQ(hello.Find(L"body")->text, L"first");

    json::Value entry = ProfileStore(NewPath());
    ASSERT_EQ(entry.kind, json::Value::Kind::Object) << "the new file is a store of the profile";
    EXPECT_EQ(entry.Find(L"displayName")->text, L"Morvex_Merge_Based.pst");
    EXPECT_FALSE(entry.Find(L"hasPassword")->boolean);

    EXPECT_EQ(ReadFileBytes(one), oneBefore) << "a source is never changed by a run";
    EXPECT_EQ(ReadFileBytes(two), twoBefore);
    EXPECT_TRUE(LogHas(L"Total number of emails found in source pst file: 6"));
    EXPECT_TRUE(LogHas(L"Attaching resultant pst file in MS outlook profile done."));
    // The report must be UTF-16 little-endian text: an even byte count, and the first characters
    // stored as F followed by a zero byte, then i followed by a zero byte.
    const std::string report = ReadFileBytes(folder.File(L"Ferow_Quillon(Dec-14-2026_01-07-43-PM).txt"));
    EXPECT_EQ(report.size() % 2, 0u);
    EXPECT_EQ(report.substr(0, 4), std::string("F\0i\0", 4));
}

// The locked source is logged as skipped by its full path, and only Seen reaches the result. The
// new file opens only with new-pw, and its profile entry reports a password. The event second from
// last carries the summary counting one unreadable source.
TEST_F(MergeEndToEnd, APasswordProtectsTheNewFileAndAProtectedSourceIsSkippedByName) {
    const std::wstring locked = MakeSource(L"locked.pst", R"({ "displayName": "Locked", "password": "src-pw",
        "folders": [ { "name": "Inbox", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "Hidden" } ] } ] })");
    MakeSource(L"open.pst", R"({ "displayName": "Open",
        "folders": [ { "name": "Inbox", "class": "IPF.Note", "items": [ { "class": "IPM.Note", "subject": "Seen" } ] } ] })");
    host.settings.m_strNewPstPassword = L"new-pw";

    ASSERT_EQ(Run(), 1u);

    EXPECT_TRUE(LogHas(locked + L" skipped: the file could not be opened (damaged or password protected)."));
    // `dump` without the password must fail, which shows the password was applied to the new file
    // itself.
    EXPECT_NE(RunMailstoreTool({L"dump", NewPath()}).exitCode, 0u) << "the new file does not open without its password";
    json::Value made = DumpStore(NewPath(), L"new-pw");
    EXPECT_EQ(DumpSubjects(DumpFolder(made, L"Inbox")), (std::vector<std::wstring>{L"Seen"}));
    json::Value entry = ProfileStore(NewPath());
    ASSERT_EQ(entry.kind, json::Value::Kind::Object);
    EXPECT_TRUE(entry.Find(L"hasPassword")->boolean);
    const std::wstring& message = host.events[host.events.size() - 2];
    EXPECT_NE(message.find(L"1 of the selected PST files could not be read"), std::wstring::npos) << message;
}

TEST_F(MergeEndToEnd, NoOutlookEndsTheRunBeforeAnythingIsMade) {
    RunMailstoreTool({L"outlook", L"clear"});
    MakeSource(L"one.pst", kSourceOne);
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(host.events.front(),
              L"message:Please install MS Outlook(2000,2003,2007 or higher version) and configured it properly on your "
              L"system to run application.");
    EXPECT_FALSE(FileExists(NewPath()));
}

}  // namespace
