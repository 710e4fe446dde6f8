// Runs a copy of the launcher in a folder of its own and drives its dialog from outside, as a user would.
// Every process that the launcher starts belongs to the run's job, so the run knows what was started and
// ends whatever is still running when it goes.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

class LauncherRun {
public:
    LauncherRun();
    ~LauncherRun();
    LauncherRun(const LauncherRun&) = delete;
    LauncherRun& operator=(const LauncherRun&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }
    // Writes "prog.inf" beside the launcher with exactly these bytes.
    void WriteProgInf(const std::string& bytes) const;
    // Puts a copy of the recording program at this name below the launcher's folder.
    void PlaceRecorder(const std::wstring& relativeName) const;

    // Starts the launcher and waits for its dialog; false when no dialog appeared.
    bool Start();
    HWND Dialog() const { return m_dialog; }
    HWND Control(int id) const { return ::GetDlgItem(m_dialog, id); }

    void Click(int id) const;
    bool IsChecked(int id) const;
    // Posts a key press to the control that has the focus, as the keyboard would.
    void PressKey(WPARAM virtualKey) const;
    // Chooses Close from the window's system menu (the close box).
    void CloseBox() const;

    // Waits for the launcher to end; false when it is still running after the wait.
    bool WaitForExit(DWORD* exitCode = nullptr) const;
    // Waits for the programs that the launcher started to end, then gives back the paths that the
    // recording program logged, one per start.
    std::vector<std::wstring> StartedPrograms() const;
    // How many processes the job has seen besides the launcher itself.
    DWORD OtherProcessCount() const;
    // The file names of the job's processes that are still running.
    std::vector<std::wstring> RunningProgramNames() const;

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_log;
    HANDLE m_job = nullptr;
    PROCESS_INFORMATION m_process{};
    HWND m_dialog = nullptr;
};
