// mailstore.exe: make and dump agree on the JSON form, and bad input fails clearly.
#include <gtest/gtest.h>

#include "mailstore/json.h"
#include "mailstore/text_convert.h"
#include "mailstore_test_support.h"

using namespace mstest;
namespace json = mailstore::json;
using namespace std::string_view_literals;

namespace {

// Searches the "folders" list of `owner` for the first entry whose "name" equals `name`. When none
// matches, it records a non-fatal failure and returns a function-static default value, so the
// caller still gets a live reference and the test goes on to report its other checks.
const json::Value& Folder(const json::Value& owner, const wchar_t* name) {
    // `owner` must have a "folders" member, because the pointer from Find is dereferenced without
    // a check, as is each entry's "name".
    for (const auto& f : owner.Find(L"folders")->array)
        if (f.Find(L"name")->text == name) return f;
    static json::Value none;
    ADD_FAILURE() << "no folder " << mailstore::ToUtf8(name);
    return none;
}

// Runs the tool's make command on a JSON description, then dump, and checks the parsed dump
// against what was described. Finally it feeds the dump back to make to show the two commands
// agree on one form.
TEST(MailstoreTool, DumpShowsWhatMakeWasGivenOnTopOfTheStandardFolders) {
    TempFolder temp;
    PrivateOutlook outlook;
    const std::wstring store = temp.File(L"made.pst"), description = temp.File(L"made.json");
    WriteText(description, R"({ "displayName": "Made Store",
      "items": [ { "class": "IPM.Contact", "subject": "At the top" } ],
      "folders": [
        { "name": "Inbox", "items": [ { "subject": "Hi \u00e9\u4e2d", "keyDate": "2026-12-14T13:07:43", "flagA": true },
                                      { "subject": "later", "keyDate": 2958466.5, "properties": { "p.n": 42, "p.t": "x" } } ],
          "folders": [ { "name": "Projects", "class": "IPF.Task" } ] },
        { "name": "Custom", "class": "IPF.Contact", "items": [ { "class": "IPM.DistList", "subject": "Team" } ] } ] })");
    ToolRun make = RunTool({L"make", store, description});
    ASSERT_EQ(make.exitCode, 0u) << make.err;
    ToolRun dump = RunTool({L"dump", store});
    ASSERT_EQ(dump.exitCode, 0u) << dump.err;
    json::Value d = json::Parse(dump.out);

    EXPECT_EQ(d.Find(L"displayName")->text, L"Made Store");
    EXPECT_EQ(d.Find(L"path")->text, L"\\\\Made Store");
    EXPECT_EQ(d.Find(L"items")->array.at(0).Find(L"subject")->text, L"At the top");
    std::vector<std::wstring> names;
    for (const auto& f : d.Find(L"folders")->array) names.push_back(f.Find(L"name")->text);
    // Described standard folders stay in their standard place in this order. Only a folder that is
    // not standard, Custom here, comes after them, so describing Inbox neither moves it nor adds a
    // second one.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Deleted Items", L"Inbox", L"Outbox", L"Sent Items", L"Drafts", L"Calendar",
                                                L"Contacts", L"Journal", L"Notes", L"Tasks", L"Custom"}));

    const json::Value& inbox = Folder(d, L"Inbox");
    EXPECT_EQ(inbox.Find(L"class")->text, L"IPF.Note") << "a described standard folder keeps its class";
    // The Inbox items are looked up by index, so this relies on dump listing them in the order the
    // description gave.
    const auto& items = inbox.Find(L"items")->array;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Find(L"class")->text, L"IPM.Note");
    EXPECT_EQ(items[0].Find(L"subject")->text, L"Hi \u00e9\u4e2d");
    EXPECT_EQ(items[0].Find(L"keyDate")->text, L"2026-12-14T13:07:43");
    EXPECT_TRUE(items[0].Find(L"flagA")->boolean);
    EXPECT_EQ(items[1].Find(L"keyDate")->number, 2958466.5) << "a date past 9999 stays a number";
    EXPECT_EQ(items[1].Find(L"properties")->Find(L"p.n")->integer, 42);
    const json::Value& projects = Folder(inbox, L"Projects");
    EXPECT_EQ(projects.Find(L"path")->text, L"\\\\Made Store\\Inbox\\Projects");
    EXPECT_EQ(projects.Find(L"class")->text, L"IPF.Task");
    EXPECT_EQ(Folder(d, L"Custom").Find(L"items")->array.at(0).Find(L"class")->text, L"IPM.DistList");

    // The dump is itself a description that makes the same store.
    const std::wstring again = temp.File(L"again.pst"), dumped = temp.File(L"dumped.json");
    // Compared as raw text, not as parsed values, so a second dump must print the same bytes,
    // including member order and number formatting.
    WriteText(dumped, dump.out);
    ASSERT_EQ(RunTool({L"make", again, dumped}).exitCode, 0u);
    ToolRun second = RunTool({L"dump", again});
    EXPECT_EQ(second.out, dump.out);
}

// Describes one command line that must fail: its arguments, an optional input file, and what the
// run must report.
struct BadInput {
    const char* name;
    std::vector<std::wstring> args;  // {dir} stands for the test's folder
    const char* fileText;            // written to {dir}\in.json when set
    // Expected process exit code. In the table, 2 goes with rows where the command line itself is
    // malformed, and 1 goes with rows whose arguments are well formed but whose files or contents
    // are refused.
    DWORD exitCode;
    // Only needs to appear somewhere in stderr, not match it whole.
    const char* message;
};

// Some rows point paths at each other on purpose. MakeOverExisting makes its store at in.json, so
// the target exists, and DumpForeignFile dumps in.json as if it were a store.
const BadInput kBadInputs[] = {
    {"NoCommand", {}, nullptr, 2, "no command given"},
    {"UnknownCommand", {L"merge"}, nullptr, 2, "unknown command \"merge\""},
    {"OutlookSetWithoutVersion", {L"outlook", L"set", L"--profile", L"P"}, nullptr, 2, "--version"},
    {"OptionWithoutValue", {L"dump", L"{dir}\\x.pst", L"--password"}, nullptr, 2, "--password needs a value"},
    {"MakeWithoutDescription", {L"make", L"{dir}\\x.pst"}, nullptr, 2, "make needs"},
    {"MakeMissingDescription", {L"make", L"{dir}\\x.pst", L"{dir}\\none.json"}, nullptr, 1, "Cannot read"},
    {"MakeBadJson", {L"make", L"{dir}\\x.pst", L"{dir}\\in.json"}, "{ \"displayName\": \"A\",\n  \"folders\": [ } ", 1,
     "line 2, column 16"},
    {"MakeUnknownMember", {L"make", L"{dir}\\x.pst", L"{dir}\\in.json"}, R"({"folders":[{"name":"A","colour":"red"}]})", 1,
     "unknown member \"colour\""},
    {"MakeWrongType", {L"make", L"{dir}\\x.pst", L"{dir}\\in.json"}, R"({"folders":[{"name":"A","items":[{"keyInteger":"7"}]}]})", 1,
     "must be a whole number"},
    {"MakeBadDate", {L"make", L"{dir}\\x.pst", L"{dir}\\in.json"}, R"({"items":[{"keyDate":"2026-02-30T10:00:00"}]})", 1,
     "is not a date"},
    {"MakeInfiniteNumber", {L"make", L"{dir}\\x.pst", L"{dir}\\in.json"}, R"({"items":[{"keyDate":1e999}]})", 1,
     "the number 1e999 is too large"},
    {"MakeLoneSurrogatePassword", {L"make", L"{dir}\\x.pst", L"{dir}\\in.json"}, R"({"password":"\ud800"})", 1,
     "unpaired surrogate"},
    {"MakeBackslashInFolderName", {L"make", L"{dir}\\x.pst", L"{dir}\\in.json"},
     R"({"folders":[{"name":"a","folders":[{"name":"b"}]},{"name":"a\\b"}]})", 1, "holds a backslash"},
    {"MakeOverExisting", {L"make", L"{dir}\\in.json", L"{dir}\\in.json"}, "{}", 1, "exists already"},
    {"DumpMissingStore", {L"dump", L"{dir}\\none.pst"}, nullptr, 1, "Cannot open the store file"},
    {"DumpForeignFile", {L"dump", L"{dir}\\in.json"}, "{ not a store }", 1, "not a store file"},
    {"DumpWithoutPassword", {L"dump", L"{dir}\\locked.pst"}, nullptr, 1, "protected by a password"},
    {"DumpWrongPassword", {L"dump", L"{dir}\\locked.pst", L"--password", L"nope"}, nullptr, 1, "is wrong"},
    {"ProfileStoresUnknownProfile", {L"profile-stores", L"Nobody"}, nullptr, 1, "does not exist"},
};

// Lets gtest name a failing row by its `name` rather than print the struct's bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class MailstoreToolBadInput : public testing::TestWithParam<BadInput> {};

TEST_P(MailstoreToolBadInput, FailsWithAClearMessage) {
    TempFolder temp;
    PrivateOutlook outlook;
    const BadInput& c = GetParam();
    WriteText(temp.File(L"locked.json"), R"({"displayName":"Locked","password":"right"})");
    // Each row first makes locked.pst with the password "right", so the DumpWithoutPassword and
    // DumpWrongPassword rows have a protected store. This make must succeed, or every row stops
    // here.
    ASSERT_EQ(RunTool({L"make", temp.File(L"locked.pst"), temp.File(L"locked.json")}).exitCode, 0u);
    if (c.fileText) WriteText(temp.File(L"in.json"), c.fileText);
    std::vector<std::wstring> args;
    for (std::wstring a : c.args) {
        // Replaces only the first "{dir}" in an argument (5 characters long), which is enough
        // because no row uses it twice in one argument.
        if (size_t at = a.find(L"{dir}"); at != std::wstring::npos) a.replace(at, 5, temp.path());
        args.push_back(a);
    }
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Checked for every row, even those that never name x.pst, so no failing command may leave
    // that file behind.
    EXPECT_EQ(GetFileAttributesW(temp.File(L"x.pst").c_str()), INVALID_FILE_ATTRIBUTES) << "a failed make leaves no file";
}

// The row name becomes the test name, so names must be unique and valid as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Mailstore, MailstoreToolBadInput, testing::ValuesIn(kBadInputs),
                         [](const testing::TestParamInfo<BadInput>& i) { return std::string(i.param.name); });

// Every refusal of a description names its file and the place of the fault (line and byte
// column); a byte that is not printable ASCII shows as its hex value, and none cuts the message off.
struct BadDescription {
    const char* name;
    // Held as a string_view with an explicit length. Rows holding NUL bytes use ""sv literals,
    // because a plain literal would be measured up to its first NUL and lose the rest.
    std::string_view text;
    // Columns count bytes from 1. In NonAsciiWhereAValueGoes, `{"displayName": ` takes 16 bytes,
    // so the 0xC3 lead byte sits at column 17.
    const char* message;  // what follows "mailstore: "<file>": "
};

// The first group of rows fails in the JSON parser itself ("JSON error at"). The later rows parse
// as JSON but are refused when read as a store description, and those messages also name the place
// as a path of member names and list indexes.
const BadDescription kBadDescriptions[] = {
    {"NonAsciiWhereAValueGoes", "{\"displayName\": \xC3\xA9}", "JSON error at line 1, column 17: unexpected byte 0xC3"},
    {"Utf16File", "\xFF\xFE{\0}\0"sv, "JSON error at line 1, column 1: the text starts with a UTF-16 byte-order mark (0xFF 0xFE)"},
    {"Utf16WithoutByteOrderMark", "{\0\"\0a\0\"\0"sv, "JSON error at line 1, column 2: expected a member name in quotes (byte 0x00)"},
    {"NulWhereAValueGoes", "{\"displayName\": \0\"A\"}"sv, "JSON error at line 1, column 17: unexpected byte 0x00"},
    {"NulInAText", "{\"displayName\": \"A\0B\"}"sv, "JSON error at line 1, column 19: control character 0x00 inside a text"},
    {"LeadingZeros", R"({"items": [{"keyInteger": 007}]})", "JSON error at line 1, column 27: a number may not start with a 0"},
    {"ThirtyDigitProperty", R"({"items": [{"properties": {"p.n": 123456789012345678901234567890}}]})",
     "JSON error at line 1, column 35: the whole number 123456789012345678901234567890 does not fit in 64 bits"},
    {"KeyIntegerPast32Bits", "{\"items\": [\n  {\"keyInteger\": 1099511627776}]}",
     "The store description is wrong at line 2, column 18 (the top items[0] \"keyInteger\"): the number does not fit in 32 bits."},
    {"KeyDateTooLargeToHoldExactly", R"({"items": [{"keyDate": 9007199254740993}]})",
     "The store description is wrong at line 1, column 24 (the top items[0] \"keyDate\"): the whole number is too large"},
    {"WrongKind", R"({"folders": [{"name": "A", "items": {}}]})",
     "The store description is wrong at line 1, column 37 (the top folders[0] (\"A\") \"items\"): it must be a list, not an object."},
    {"UnknownMember", R"({"folders": [{"name": "A", "colour": "red"}]})",
     "The store description is wrong at line 1, column 38 (the top folders[0]): unknown member \"colour\"."},
    {"UnknownMemberWithAControlCharacter", R"({"items": [{"sub\u0000ject": "x"}]})",
     "The store description is wrong at line 1, column 30 (the top items[0]): unknown member \"sub\\u0000ject\" (further"},
    {"PropertyWithoutAName", R"({"items": [{"properties": {"": 1}}]})",
     "The store description is wrong at line 1, column 32 (the top items[0] \"properties\" \"\"): a property needs a name."},
    {"FolderDescribedTwice", "{\"folders\": [{\"name\": \"A\"},\n  {\"name\": \"A\"}]}",
     "The store description is wrong at line 2, column 12 (the top folders[1] (\"A\")): a folder of this name is described twice."},
    {"LoneSurrogatePassword", R"({"password": "\ud800"})",
     "The store description is wrong at line 1, column 14 (the top \"password\"): A password cannot hold an unpaired surrogate"},
};

void PrintTo(const BadDescription& c, std::ostream* os) { *os << c.name; }

class MailstoreToolBadDescription : public testing::TestWithParam<BadDescription> {};

TEST_P(MailstoreToolBadDescription, IsRefusedWithItsFileAndPlace) {
    TempFolder temp;
    const std::wstring description = temp.File(L"in.json");
    // Built from the view's length, so embedded NULs and the UTF-16 byte-order mark reach the file
    // unchanged.
    WriteText(description, std::string(GetParam().text));
    ToolRun run = RunTool({L"make", temp.File(L"x.pst"), description});
    EXPECT_EQ(run.exitCode, 1u) << run.err;
    // A result of 0 means stderr begins with this exact text: the tool prefix, the description's
    // path in UTF-8 within quotes, then the expected message.
    EXPECT_EQ(run.err.find("mailstore: \"" + mailstore::ToUtf8(description) + "\": " + GetParam().message), 0u) << run.err;
    // A NUL in stderr would mean a raw input byte was copied into the message instead of being
    // shown as its hex value.
    EXPECT_EQ(run.err.find('\0'), std::string::npos) << "nothing cuts the message off";
    // Every refused description must leave no store file behind.
    EXPECT_EQ(GetFileAttributesW(temp.File(L"x.pst").c_str()), INVALID_FILE_ATTRIBUTES);
}

INSTANTIATE_TEST_SUITE_P(Mailstore, MailstoreToolBadDescription, testing::ValuesIn(kBadDescriptions),
                         [](const testing::TestParamInfo<BadDescription>& i) { return std::string(i.param.name); });

// Makes a protected store with one item in Inbox, then dumps it with the right password.
TEST(MailstoreTool, DumpWithThePasswordOpensAProtectedStore) {
    TempFolder temp;
    WriteText(temp.File(L"d.json"), R"({"displayName":"Locked","password":"right","folders":[{"name":"Inbox","items":[{"subject":"s"}]}]})");
    ASSERT_EQ(RunTool({L"make", temp.File(L"d.pst"), temp.File(L"d.json")}).exitCode, 0u);
    ToolRun dump = RunTool({L"dump", temp.File(L"d.pst"), L"--password", L"right"});
    ASSERT_EQ(dump.exitCode, 0u) << dump.err;
    json::Value d = json::Parse(dump.out);
    // The dump reports that the store has a password while its output text never contains it.
    EXPECT_TRUE(d.Find(L"hasPassword")->boolean);
    // A plain byte search over the whole dump output, so "right" may not appear anywhere, in any
    // member.
    EXPECT_EQ(dump.out.find("right"), std::string::npos) << "the dump never shows the password";
}

}  // namespace
