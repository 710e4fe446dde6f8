/*
 * Implements a test run of the launcher. The constructor copies the launcher into a fresh
 * temporary folder and creates an unnamed job. Start starts the launcher suspended, puts it in
 * that job, lets it run and polls the top-level windows for its dialog. Click, IsChecked, PressKey
 * and CloseBox then act on that dialog through messages. The query methods read the job's
 * accounting, its process list and the recorder's log file, and the destructor ends what is left,
 * waits for the launcher and deletes the folder.
 */
#include "launcher_process.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {
constexpr DWORD kWaitMs = 60000;  // Wine may start slowly while other tests run beside this one
// Bounds each SendMessageTimeoutW so a dialog that stops answering cannot hold a test. With
// SMTO_ABORTIFHUNG the call also returns at once when the target is already hung.
constexpr UINT kSendTimeoutMs = 20000;

// The folder of the running test program, which is where the launcher and the recorder binaries
// are copied from.
std::filesystem::path OwnFolder() {
    wchar_t path[32768];
    DWORD length = ::GetModuleFileNameW(nullptr, path, 32768);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

std::filesystem::path UniqueFolder() {
    static std::atomic<int> counter{0};
    std::wstringstream name;
    // Joins the process id, the tick count and a per-process counter, so two runs made at the same
    // tick in one process still differ, e.g. "...-0" and "...-1".
    name << L"bitnesspicker-test-" << ::GetCurrentProcessId() << L"-" << ::GetTickCount64() << L"-" << counter++;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / name.str();
    std::filesystem::create_directories(folder);
    return folder;
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

// Returns FALSE to stop EnumWindows at the first visible window that the process owns and that has
// the expected caption. Captions are read into 64 characters, so a longer title is cut short and
// does not match.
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

// Waits up to `waitMs` for every process of the job to end; true when none runs any more.
bool WaitUntilJobEmpty(HANDLE job, DWORD waitMs) {
    // With waitMs 0, as EndJob first calls it, the loop checks once and returns without sleeping.
    for (ULONGLONG until = ::GetTickCount64() + waitMs;; ::Sleep(50)) {
        if (Accounting(job).ActiveProcesses == 0) return true;
        if (::GetTickCount64() >= until) return false;
    }
}

std::vector<DWORD> JobProcessIds(HANDLE job) {
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[63];
    } ids{};
    // The buffer holds the list's own single entry plus 63 more, room for 64 ids.
    ids.list.NumberOfAssignedProcesses = 64;
    std::vector<DWORD> result;
    if (!::QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) return result;
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i)
        result.push_back(static_cast<DWORD>(ids.list.ProcessIdList[i]));
    return result;
}

// Whether the process with this id runs and belongs to the job. Wine may list a process of the job
// that has ended, and give its id to a new process (another test's) at once.
bool RunsInJob(HANDLE job, DWORD id) {
    // SYNCHRONIZE allows the zero-length wait below, where WAIT_TIMEOUT means the process has not
    // ended yet.
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, id);
    if (!process) return false;
    BOOL inJob = FALSE;
    const bool runs =
        ::IsProcessInJob(process, job, &inJob) && inJob && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return runs;
}

BOOL CALLBACK CloseWindowOfJob(HWND hwnd, LPARAM lParam) {
    const auto* ids = reinterpret_cast<const std::vector<DWORD>*>(lParam);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    // Posts WM_CLOSE rather than sending it, so the enumeration never waits on the target's
    // message loop.
    if (std::find(ids->begin(), ids->end(), owner) != ids->end()) ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}

// Asks what the launcher started (the shell's folder window, the help viewer) to close, as a user would,
// and kills only what is still running after the wait: while these shell programs were killed outright,
// Wine programs started beside them by other tests were seen to die at their start.
void EndJob(HANDLE job) {
    constexpr DWORD kCloseWaitMs = 10000;
    // When nothing in the job runs, the close step and its wait are skipped.
    if (WaitUntilJobEmpty(job, 0)) return;
    std::vector<DWORD> ids = JobProcessIds(job);
    // Keeps only ids that still run inside this job, so no window of a process outside the job
    // that reuses an id gets WM_CLOSE.
    std::erase_if(ids, [job](DWORD id) { return !RunsInJob(job, id); });
    ::EnumWindows(&CloseWindowOfJob, reinterpret_cast<LPARAM>(&ids));
    if (!WaitUntilJobEmpty(job, kCloseWaitMs)) ::TerminateJobObject(job, 1);
}
}  // namespace

// m_log is built from m_folder, which works because m_folder is declared before m_log in the
// class.
LauncherRun::LauncherRun() : m_folder(UniqueFolder()), m_log(m_folder / L"recorded.log") {
    std::filesystem::copy_file(OwnFolder() / L"bitnesspicker64.exe", m_folder / L"bitnesspicker64.exe");
    m_job = ::CreateJobObjectW(nullptr, nullptr);
}

// The job's processes are ended first. The launcher belongs to the job, so the wait below is short
// once they are gone. remove_all takes an error_code so that a file still in use cannot throw from
// the destructor.
LauncherRun::~LauncherRun() {
    if (m_job) {
        EndJob(m_job);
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
    // The launcher starts suspended and joins the job before its first instruction, so every
    // process it starts is in the job as well.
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
        // The launcher has ended without showing the dialog, so Start stops waiting.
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
    // When the send fails or times out, state stays 0 and the button reads as unchecked.
    return state == BST_CHECKED;
}

void LauncherRun::PressKey(WPARAM virtualKey) const {
    GUITHREADINFO info{sizeof info};
    ::GetGUIThreadInfo(m_process.dwThreadId, &info);
    // Targets the control that has the keyboard focus in the launcher's thread, or the dialog
    // itself when nothing has focus.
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
    // Waits for the recorders to finish writing before the log is read. If the log file does not
    // exist, the result is empty.
    WaitUntilJobEmpty(m_job, kWaitMs);
    std::vector<std::wstring> started;
    std::ifstream log(m_log, std::ios::binary);
    for (std::string line; std::getline(log, line);) started.push_back(FromUtf8(line));
    return started;
}

DWORD LauncherRun::OtherProcessCount() const {
    DWORD total = Accounting(m_job).TotalProcesses;
    // TotalProcesses also counts processes that have already ended, so the 1 subtracted is the
    // launcher itself.
    return total > 0 ? total - 1 : 0;
}

std::vector<std::wstring> LauncherRun::RunningProgramNames() const {
    std::vector<std::wstring> names;
    for (DWORD id : JobProcessIds(m_job)) {
        HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        // A process that has ended or cannot be opened is left out of the names.
        if (!process) continue;
        wchar_t path[MAX_PATH];
        DWORD length = MAX_PATH;
        if (::QueryFullProcessImageNameW(process, 0, path, &length))
            names.push_back(std::filesystem::path(std::wstring(path, length)).filename().wstring());
        ::CloseHandle(process);
    }
    return names;
}
