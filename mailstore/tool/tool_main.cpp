// mailstore.exe: sets up and inspects the message-store layer. Exit code 0 on success, 1 when
// the input is bad or an operation fails, 2 for a command line it does not understand.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "mailstore/file_path.h"
#include "mailstore/json.h"
#include "mailstore/outlook_registry.h"
#include "mailstore/store_description.h"
#include "mailstore/store_error.h"
#include "mailstore/store_file.h"
#include "mailstore/text_convert.h"

namespace {

using mailstore::StoreError;

// Printed after every usage error, below its message.
const wchar_t kUsage[] =
    L"usage:\n"
    L"  mailstore register | unregister\n"
    L"  mailstore outlook set --version <text> [--profile <name>]\n"
    L"  mailstore outlook clear\n"
    L"  mailstore make <store-file> <description.json>\n"
    L"  mailstore dump <store-file> [--password <password>]\n"
    L"  mailstore profile-stores [<profile>]\n";

// Thrown only for command-line mistakes; wmain turns it into exit code 2 and appends kUsage, while
// StoreError and other exceptions give 1 and print only the message.
struct UsageError {
    std::wstring message;
};

// GetConsoleMode succeeds only on a console handle, which takes UTF-16 directly through
// WriteConsoleW; a pipe or file gets the text as UTF-8 bytes. If the standard handle is missing,
// nothing is written.
void Write(DWORD which, const std::wstring& text) {
    HANDLE h = GetStdHandle(which);
    if (!h || h == INVALID_HANDLE_VALUE) return;
    DWORD mode, done;
    if (GetConsoleMode(h, &mode)) {
        WriteConsoleW(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
        return;
    }
    std::string bytes = mailstore::ToUtf8(text);
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

// Serializes once to UTF-8; on a console the bytes are widened and sent through Write, otherwise
// they go to the handle unchanged, so redirected output is exactly what json::Write produced.
void WriteJson(const mailstore::json::Value& value) {
    std::string bytes = mailstore::json::Write(value);
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode, done;
    if (GetConsoleMode(h, &mode)) {
        Write(STD_OUTPUT_HANDLE, mailstore::FromUtf8(bytes));
        return;
    }
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

// Appends chunks of up to 64 KiB until ReadFile reports zero bytes, which marks end of file; a
// file that cannot be opened raises through ThrowSystemError with the path in the message.
std::string ReadWholeFile(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) mailstore::ThrowSystemError(L"Cannot read \"" + path + L"\"", GetLastError());
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(h);
    return bytes;
}

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    // Keeps the trailing separator so a file name can be appended, e.g. "C:\\tools\\mailstore.exe"
    // gives "C:\\tools\\"; a path with no separator gives an empty string, since npos + 1 wraps to
    // 0.
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

// Registration goes through the DLL's own exports, as regsvr32 does it.
int Registration(bool add) {
    // The DLL is taken from beside the executable, not from the search path.
    const std::wstring dll = ExeFolder() + L"mailstore.dll";
    HMODULE module = LoadLibraryW(dll.c_str());
    if (!module) mailstore::ThrowSystemError(L"Cannot load \"" + dll + L"\"", GetLastError());
    using Entry = HRESULT(STDAPICALLTYPE*)();
    auto entry = reinterpret_cast<Entry>(GetProcAddress(module, add ? "DllRegisterServer" : "DllUnregisterServer"));
    // A missing export counts as E_NOINTERFACE, so it fails the same way as an export that returns
    // an error.
    HRESULT hr = entry ? entry() : E_NOINTERFACE;
    // Freed before the result is checked, so the library is unloaded on both paths.
    FreeLibrary(module);
    if (FAILED(hr)) {
        wchar_t code[16];
        // Eight upper-case hex digits, e.g. E_NOINTERFACE prints as 0x80004002.
        wsprintfW(code, L"0x%08lX", static_cast<unsigned long>(hr));
        throw StoreError(std::wstring(add ? L"Registering" : L"Unregistering") + L" the server failed with " + code + L".");
    }
    return 0;
}

// Reads "--name value" options after the fixed arguments.
std::optional<std::wstring> Option(std::vector<std::wstring>& rest, const wchar_t* name) {
    // Takes the first occurrence of name and removes both it and its value, so NoMore can later
    // catch what is left; a repeat of the same option stays in rest and is reported as unexpected.
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != name) continue;
        // An option at the very end with no value is a usage error, not an absent option.
        if (i + 1 >= rest.size()) throw UsageError{std::wstring(name) + L" needs a value."};
        std::wstring value = rest[i + 1];
        rest.erase(rest.begin() + static_cast<long>(i), rest.begin() + static_cast<long>(i) + 2);
        return value;
    }
    return std::nullopt;
}

// Called once every option is taken; any word left, including an unknown option, is reported by
// the first one.
void NoMore(const std::vector<std::wstring>& rest) {
    if (!rest.empty()) throw UsageError{L"unexpected argument \"" + rest.front() + L"\"."};
}

int Outlook(std::vector<std::wstring> args) {
    if (args.empty()) throw UsageError{L"outlook needs \"set\" or \"clear\"."};
    std::wstring what = args.front();
    args.erase(args.begin());
    if (what == L"clear") {
        NoMore(args);
        mailstore::outlook::Clear();
        return 0;
    }
    if (what != L"set") throw UsageError{L"outlook needs \"set\" or \"clear\", not \"" + what + L"\"."};
    auto version = Option(args, L"--version");
    auto profile = Option(args, L"--profile");
    NoMore(args);
    // Checked after NoMore, so a stray argument is reported before a missing --version.
    if (!version) throw UsageError{L"outlook set needs --version <text>."};
    mailstore::outlook::SetVersion(*version);
    // The default profile is written only when given, and only after the version has been set.
    if (profile) mailstore::outlook::SetDefaultProfile(*profile);
    return 0;
}

std::wstring FileStem(const std::wstring& path) {
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    size_t dot = name.rfind(L'.');
    // Strips the folder and the last extension: "C:\\x\\Box.v2.pst" gives "Box.v2"; a name whose
    // only dot is its first character, like ".pst", and a name with no dot are returned whole.
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

int Make(std::vector<std::wstring> args) {
    if (args.size() != 2) throw UsageError{L"make needs <store-file> <description.json>."};
    // The store path is made absolute; the description is read as raw bytes and goes to the parser
    // unconverted.
    const std::wstring store = mailstore::FullPath(args[0]);
    const std::string text = ReadWholeFile(args[1]);
    // Every refusal of the description names its file; the message itself gives the place.
    const std::wstring file = L"\"" + args[1] + L"\": ";
    mailstore::json::Value description;
    try {
        description = mailstore::json::Parse(text);
    } catch (const std::exception& e) {
        // Parser messages are narrow text, read as UTF-8 before the file prefix is added.
        throw StoreError(file + mailstore::FromUtf8(e.what()));
    }
    mailstore::StoreContent content;
    try {
        // The store's own file stem goes to ContentFromDescription with the parsed description.
        content = mailstore::ContentFromDescription(description, FileStem(store));
    } catch (const StoreError& e) {
        throw StoreError(file + e.message());
    }
    // Reached only if both parsing and content building succeeded, so a refused description makes
    // this command write no store.
    mailstore::StoreFile::Write(store, content);
    return 0;
}

int Dump(std::vector<std::wstring> args) {
    if (args.empty()) throw UsageError{L"dump needs <store-file>."};
    const std::wstring store = mailstore::FullPath(args.front());
    args.erase(args.begin());
    // Without --password, Open gets an empty optional.
    auto password = Option(args, L"--password");
    NoMore(args);
    auto file = mailstore::StoreFile::Open(store, password);
    WriteJson(mailstore::DescribeStore(*file));
    return 0;
}

int ProfileStores(std::vector<std::wstring> args) {
    if (args.size() > 1) throw UsageError{L"profile-stores takes at most one profile name."};
    // Without an argument the default profile is used; an empty default is refused before any
    // lookup.
    std::wstring profile = args.empty() ? mailstore::outlook::DefaultProfile() : args.front();
    if (profile.empty()) throw StoreError(L"There is no default profile; name one.");
    if (!mailstore::outlook::ProfileExists(profile)) throw StoreError(L"The profile \"" + profile + L"\" does not exist.");
    mailstore::json::Value list = mailstore::json::Value::Arr();
    // Each store becomes an object with path, displayName and hasPassword, in the order
    // ProfileStores returns them.
    for (const auto& s : mailstore::outlook::ProfileStores(profile)) {
        mailstore::json::Value entry = mailstore::json::Value::Obj();
        entry.Add(L"path", mailstore::json::Value::Str(s.path));
        entry.Add(L"displayName", mailstore::json::Value::Str(s.displayName));
        entry.Add(L"hasPassword", mailstore::json::Value::Bool(s.hasPassword));
        list.array.push_back(std::move(entry));
    }
    WriteJson(list);
    return 0;
}

int Run(std::vector<std::wstring> args) {
    if (args.empty()) throw UsageError{L"no command given."};
    const std::wstring command = args.front();
    args.erase(args.begin());
    // Registration takes no further arguments; every other command handler receives the remaining
    // words by value.
    if (command == L"register" || command == L"unregister") {
        NoMore(args);
        return Registration(command == L"register");
    }
    if (command == L"outlook") return Outlook(args);
    if (command == L"make") return Make(args);
    if (command == L"dump") return Dump(args);
    if (command == L"profile-stores") return ProfileStores(args);
    throw UsageError{L"unknown command \"" + command + L"\"."};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        // argv[0], the program name, is skipped.
        return Run(std::vector<std::wstring>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        Write(STD_ERROR_HANDLE, L"mailstore: " + e.message + L"\n" + kUsage);
        return 2;
    } catch (const StoreError& e) {
        Write(STD_ERROR_HANDLE, L"mailstore: " + e.message() + L"\n");
        return 1;
    } catch (const std::exception& e) {
        // Any other standard exception's narrow what() text is read as UTF-8.
        Write(STD_ERROR_HANDLE, L"mailstore: " + mailstore::FromUtf8(e.what()) + L"\n");
        return 1;
    }
}
