/*
 * Starts the store layer's command-line tool from the folder of the running test program and
 * returns its exit code together with its captured standard output and error. The arguments are
 * joined into one quoted command line. Each attempt sends the child's output into two files in a
 * fresh temporary folder, waits for the child to exit, then reads both files back. A start that
 * fails is tried once more. COwnOutlookStandIn publishes a per-process registry key through an
 * environment variable for its lifetime, and RegisterWithOutlookStandIn runs two setup commands in
 * order, stopping at the first that fails.
 */
#include "engine/mailstore_tool.h"

#include <cstdio>
#include <fstream>

#include "engine/temp_folder.h"

namespace {

// Takes the running executable's full path and keeps everything up to and including its last
// backslash, so the result ends in a separator and a file name can be appended directly.
std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// A non-empty argument with no space, tab or double quote is passed bare. Any other argument, the
// empty one included, is wrapped in quotes, with a backslash before each inner quote: a b becomes
// "a b", and an empty argument becomes "" so that it still counts as one argument.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    for (wchar_t c : arg) {
        if (c == L'"') quoted += L'\\';
        quoted += c;
    }
    return quoted + L"\"";
}

// The handle is made inheritable so the child, started with handle inheritance on, can write to
// it. CREATE_ALWAYS truncates any earlier content, so a failed start leaves an empty file.
HANDLE InheritableFile(const std::wstring& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

}  // namespace

namespace {

// The exit code stays DWORD(-1), and `startError` holds the system's error, when no process starts.
CToolResult RunMailstoreToolOnce(const std::wstring& tool, std::wstring commandLine, DWORD& startError) {
    CTempFolder capture;
    HANDLE out = InheritableFile(capture.File(L"out.txt"));
    HANDLE err = InheritableFile(capture.File(L"err.txt"));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    CToolResult result;
    // commandLine is passed by value because CreateProcessW may write into the buffer it is given.
    // TRUE lets the two capture handles reach the child, and the wait below blocks until the child
    // exits.
    if (CreateProcessW(tool.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                       &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &result.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        startError = GetLastError();
    }
    // The parent's handles are closed before the files are read back, and the child has already
    // exited, so the captured output is complete.
    CloseHandle(out);
    CloseHandle(err);
    result.out = ReadFileBytes(capture.File(L"out.txt"));
    result.err += ReadFileBytes(capture.File(L"err.txt"));
    return result;
}

}  // namespace

CToolResult RunMailstoreTool(const std::vector<std::wstring>& args) {
    const std::wstring tool = ProgramFolder() + L"mailstore.exe";
    std::wstring commandLine = Quoted(tool);
    for (const std::wstring& arg : args) commandLine += L" " + Quoted(arg);
    DWORD startError = 0;
    CToolResult result = RunMailstoreToolOnce(tool, commandLine, startError);
    // Under load, Wine now and then fails to create the process at all: that start, which surely
    // never reached the tool, is made once more. A tool that ran is never started again, whatever
    // its code and output, so that a tool that fails at its start fails its test.
    if (startError != 0) {
        // Reset because RunMailstoreToolOnce writes startError only when the start fails.
        startError = 0;
        result = RunMailstoreToolOnce(tool, commandLine, startError);
    }
    // After two failed starts the exit code stays DWORD(-1), and the captured error is replaced by
    // a message naming the system error number.
    if (startError != 0) result.err = "mailstore.exe could not be started (error " + std::to_string(startError) + ")";
    return result;
}

// Process id and tick count together give each test process its own key. Setting the variable in
// this process's environment passes it on to the tools it starts.
COwnOutlookStandIn::COwnOutlookStandIn()
    : m_strKey(L"Software\\StorejoinerEngineTests\\" + std::to_wstring(GetCurrentProcessId()) + L"_" +
               std::to_wstring(GetTickCount64())) {
    SetEnvironmentVariableW(L"MAILSTORE_REGISTRY_KEY", m_strKey.c_str());
}

// Removes the whole key tree under the current user and unsets the variable, so nothing from this
// run reaches later ones.
COwnOutlookStandIn::~COwnOutlookStandIn() {
    RegDeleteTreeW(HKEY_CURRENT_USER, m_strKey.c_str());
    SetEnvironmentVariableW(L"MAILSTORE_REGISTRY_KEY", nullptr);
}

void WriteTextFile(const std::wstring& path, const std::string& utf8) {
    std::ofstream file(path.c_str(), std::ios::binary);
    file << utf8;
}

// The two commands run in the order listed, register first. A nonzero exit code from either ends
// the loop, so the outlook setting is never attempted after a failed register.
bool RegisterWithOutlookStandIn() {
    for (std::vector<std::wstring> args : {std::vector<std::wstring>{L"register"},
                                           {L"outlook", L"set", L"--version", L"16.0", L"--profile", L"Outlook"}}) {
        CToolResult setup = RunMailstoreTool(args);
        if (setup.exitCode != 0) {
            std::fprintf(stderr, "mailstore setup failed: %s\n", setup.err.c_str());
            return false;
        }
    }
    return true;
}
