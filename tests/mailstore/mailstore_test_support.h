// Shared pieces of the message-store tests: a private temp folder and registry key per test,
// the COM apartment, late-bound calls made the way the engine makes them, and running the tool.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dispatch_calls.h"
#include "mailstore/journal_format.h"

namespace mstest {

// A folder of its own under %TEMP%, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::wstring& path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
    // The names of the files in it, sorted.
    std::vector<std::wstring> Files() const;

private:
    std::wstring path_;
};

// Points MAILSTORE_REGISTRY_KEY at a key of this test alone; removes the key at the end.
class PrivateOutlook {
public:
    PrivateOutlook();
    ~PrivateOutlook();
    const std::wstring& key() const { return key_; }

private:
    std::wstring key_;
};

class Apartment {
public:
    Apartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~Apartment() { CoUninitialize(); }
};

// The object result of a get or method call; fails the test when the call fails.
Ref GetObject(IDispatch* object, DISPID id, const std::vector<Var>& args = {});
Ref MethodObject(IDispatch* object, DISPID id, const std::vector<Var>& args = {});
std::wstring GetText(IDispatch* object, DISPID id);
long GetLong(IDispatch* object, DISPID id);

// A session made as the engine makes one: ProgID lookup, creation in all server contexts (again
// without the remote one on E_INVALIDARG), running state, then IDispatch.
Ref NewSession();


// Opens (or creates) a store on the session; password and display name may be empty.
Ref OpenStore(IDispatch* session, const std::wstring& path, const std::wstring& displayName = L"",
              const std::wstring& password = L"");

// What a session of the library finds in the Inbox of a store file: the items' subjects and
// classes, or the error of the open.
struct OpenedInbox {
    std::vector<std::wstring> subjects;
    std::vector<std::wstring> classes;
    std::wstring error;
};
// Opens the file on the session, finds its Inbox below its top folder's path and logs off again.
OpenedInbox OpenInbox(IDispatch* session, const std::wstring& path);
// The Inbox of a store open on the session, found below its top folder's path.
Ref InboxOfStore(IDispatch* session, IDispatch* store);
// Saves a new item of the class into the folder; the result of the save.
CallResult SaveNewItem(IDispatch* folder, const std::wstring& itemClass);
// What the library's reader makes of a whole file's bytes, in memory: the subjects in the Inbox of
// the content it reads, or its error. For tables of many variants of one file, which the open
// through the session would take minutes for; a few of them go through the session as well.
OpenedInbox DecodeInbox(const std::vector<uint8_t>& bytes);

struct ToolRun {
    DWORD exitCode = 0;
    std::string out;
    std::string err;
};
// Runs mailstore.exe (beside the test program) with the arguments and waits for it.
ToolRun RunTool(const std::vector<std::wstring>& args);
// Runs a Windows program with the command line and waits for it.
ToolRun RunProgram(const std::wstring& exe, std::wstring commandLine);
// The path of a program beside the test program.
std::wstring ProgramBeside(const std::wstring& name);

std::vector<uint8_t> ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::wstring& path, const std::string& utf8);

// Whether the bytes hold the text in 8-bit or in UTF-16 form.
bool HoldsText(const std::vector<uint8_t>& bytes, const std::wstring& text);

// Little-endian 32-bit numbers in file bytes.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at);
void PutU32At(std::vector<uint8_t>& b, size_t at, uint32_t v);

// Gives the record head at `at` the check value that its length and type have there by the rules,
// as someone forging a head would.
void SealHead(std::vector<uint8_t>& b, size_t at, const mailstore::journal::Rules& rules);
// A record of the type holding the payload, sealed by the rules as a writer seals one at byte `at`.
std::vector<uint8_t> SealedRecord(uint32_t type, const std::vector<uint8_t>& payload, const mailstore::journal::Rules& rules,
                                  size_t at);

// The salt of a file of format 3 or later, from its header, and the rules of its first records.
mailstore::journal::Salt SaltOf(const std::vector<uint8_t>& file);
mailstore::journal::Rules RulesOf(const std::vector<uint8_t>& file);
// The header of a file of the rules' format: 24 bytes with the salt for the salted formats 3 and
// 4, 16 without one for any other.
std::vector<uint8_t> HeaderOf(const mailstore::journal::Rules& rules);
// Where each record of a file starts, read from their length fields as far as they lie inside the
// file, and the end of the file last.
std::vector<size_t> RecordStarts(const std::vector<uint8_t>& file);

// Text whose UTF-16 bytes hold an empty whole record of format 2 (no salt) and one under the salt
// given, each at an even and at an odd byte offset: what a stranger's mail can hold. The first
// eight units are the record of format 2 itself.
std::wstring RecordLookAlikes(const mailstore::journal::Salt& other);
// The 16 bytes of an empty record sealed by the rules for the place, of a type that no writer writes.
std::vector<uint8_t> EmptyRecord(const mailstore::journal::Rules& rules, size_t at = 0);

// The notes (subject, body) that a test puts in a store's Inbox.
using Notes = std::vector<std::pair<std::wstring, std::wstring>>;
// A salt of the tests' own, for a store of format 3 or 4 that they write record by record.
inline constexpr mailstore::journal::Salt kOtherSalt{0x01234567, 0x89ABCDEF};
// A store of format 2, 3 or 4 (under kOtherSalt), written record by record by that format's rules:
// the standard folders and the notes in its Inbox, named with `nameLength` letters, so that each
// letter more makes the file 2 bytes longer.
std::vector<uint8_t> StoreBytes(uint32_t format, size_t nameLength, const Notes& notes = {});

// Bytes, size and time stamps of a file, for checking that opening left it alone.
struct FileState {
    std::vector<uint8_t> bytes;
    FILETIME created{}, written{};
    bool operator==(const FileState& o) const;
};
FileState StateOf(const std::wstring& path);

}  // namespace mstest
