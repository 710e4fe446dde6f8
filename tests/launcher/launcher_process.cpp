#include "launcher_process.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {
constexpr DWORD kWaitMs = 60000;  // Wine may start slowly while other tests run beside this one
constexpr UINT kSendTimeoutMs = 20000;

std::filesystem::path OwnFolder() {
    wchar_t path[32768];
    DWORD length = ::GetModuleFileNameW(nullptr, path, 32768);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

std::filesystem::path UniqueFolder() {
    static std::atomic<int> counter{0};
    std::wstringstream name;
    name << L"bitnesspicker-test-" << ::GetCurrentProcessId() << L"-" << ::GetTickCount64() << L"-" << counter++;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / name.str();
    std::filesystem::create_directories(folder);
    return folder;
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    wchar_t caption[64] = {};
    ::GetWindowTextW(hwnd, caption, 64);
    if (owner == search->processId && std::wstring(caption) == L"Morvex Wrenfield" && ::IsWindowVisible(hwnd)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

std::wstring FromUtf8(const std::string& text) {
    int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

JOBOBJECT_BASIC_ACCOUNTING_INFORMATION Accounting(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    ::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr);
    return info;
}
}  // namespace

LauncherRun::LauncherRun() : m_folder(UniqueFolder()), m_log(m_folder / L"recorded.log") {
    std::filesystem::copy_file(OwnFolder() / L"bitnesspicker64.exe", m_folder / L"bitnesspicker64.exe");
    m_job = ::CreateJobObjectW(nullptr, nullptr);
}

LauncherRun::~LauncherRun() {
    if (m_job) {
        ::TerminateJobObject(m_job, 1);
        ::CloseHandle(m_job);
    }
    if (m_process.hProcess) {
        ::WaitForSingleObject(m_process.hProcess, kWaitMs);
        ::CloseHandle(m_process.hProcess);
        ::CloseHandle(m_process.hThread);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void LauncherRun::WriteProgInf(const std::string& bytes) const {
    std::ofstream(m_folder / L"prog.inf", std::ios::binary) << bytes;
}

void LauncherRun::PlaceRecorder(const std::wstring& relativeName) const {
    std::filesystem::path target = m_folder / relativeName;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(OwnFolder() / L"launch_recorder.exe", target);
}

bool LauncherRun::Start() {
    ::SetEnvironmentVariableW(L"LAUNCH_RECORDER_LOG", m_log.c_str());
    std::wstring exe = (m_folder / L"bitnesspicker64.exe").wstring();
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{sizeof startup};
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                          m_folder.c_str(), &startup, &m_process))
        return false;
    ::AssignProcessToJobObject(m_job, m_process.hProcess);
    ::ResumeThread(m_process.hThread);

    for (ULONGLONG until = ::GetTickCount64() + kWaitMs; ::GetTickCount64() < until; ::Sleep(50)) {
        WindowSearch search{m_process.dwProcessId, nullptr};
        ::EnumWindows(&FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            m_dialog = search.found;
            return true;
        }
        if (::WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0) return false;
    }
    return false;
}

void LauncherRun::Click(int id) const {
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(Control(id), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored);
}

bool LauncherRun::IsChecked(int id) const {
    DWORD_PTR state = 0;
    ::SendMessageTimeoutW(Control(id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &state);
    return state == BST_CHECKED;
}

void LauncherRun::PressKey(WPARAM virtualKey) const {
    GUITHREADINFO info{sizeof info};
    ::GetGUIThreadInfo(m_process.dwThreadId, &info);
    HWND target = info.hwndFocus ? info.hwndFocus : m_dialog;
    ::PostMessageW(target, WM_KEYDOWN, virtualKey, 1);
    ::PostMessageW(target, WM_KEYUP, virtualKey, 0xC0000001);
}

void LauncherRun::CloseBox() const { ::PostMessageW(m_dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

bool LauncherRun::WaitForExit(DWORD* exitCode) const {
    if (::WaitForSingleObject(m_process.hProcess, kWaitMs) != WAIT_OBJECT_0) return false;
    if (exitCode) ::GetExitCodeProcess(m_process.hProcess, exitCode);
    return true;
}

std::vector<std::wstring> LauncherRun::StartedPrograms() const {
    for (ULONGLONG until = ::GetTickCount64() + kWaitMs; ::GetTickCount64() < until; ::Sleep(50))
        if (Accounting(m_job).ActiveProcesses == 0) break;
    std::vector<std::wstring> started;
    std::ifstream log(m_log, std::ios::binary);
    for (std::string line; std::getline(log, line);) started.push_back(FromUtf8(line));
    return started;
}

DWORD LauncherRun::OtherProcessCount() const {
    DWORD total = Accounting(m_job).TotalProcesses;
    return total > 0 ? total - 1 : 0;
}

std::vector<std::wstring> LauncherRun::RunningProgramNames() const {
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[63];
    } ids{};
    ids.list.NumberOfAssignedProcesses = 64;
    std::vector<std::wstring> names;
    if (!::QueryInformationJobObject(m_job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) return names;
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
        HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(ids.list.ProcessIdList[i]));
        if (!process) continue;
        wchar_t path[MAX_PATH];
        DWORD length = MAX_PATH;
        if (::QueryFullProcessImageNameW(process, 0, path, &length))
            names.push_back(std::filesystem::path(std::wstring(path, length)).filename().wstring());
        ::CloseHandle(process);
    }
    return names;
}
