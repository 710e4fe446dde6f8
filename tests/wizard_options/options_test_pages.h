// What the options tests host: the wizard's look, a stand-in first page with a source list, the
// options page with its folder browser and its progress page answered by the test, and a progress
// page whose run ends at once.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/merge_settings.h"
#include "frame/dialog.h"
#include "merge_des_dlg.h"
#include "pst_file_info_dlg.h"

// The common controls and the black Office 2007 look, as the program's start-up sets them.
void SetUpWizardLook();

class CSourceRows : public IPstSourceList {
public:
    int GetItemCount() const override { return static_cast<int>(m_rows.size()); }
    std::wstring GetItemText(int row, int column) const override {
        return column == 0 ? m_rows[row].first : m_rows[row].second;
    }
    std::vector<std::pair<std::wstring, std::wstring>> m_rows;  // path, size text
};

class CStandInFirstPage : public CDialog {
public:
    CStandInFirstPage();
};

// A progress page whose library session cannot be made: its run ends at once, and the engine's
// message is recorded instead of shown.
class CQuickProgressPage : public CFerrowickMergeDesDlg {
public:
    explicit CQuickProgressPage(CWnd* parent) : CFerrowickMergeDesDlg(parent) {}
    ~CQuickProgressPage() override { ++s_nDeleted; }

    bool CreateRedemptionSession(CDispatchDriver&) override { return false; }
    void ShowMessage(const std::wstring& text) override;

    static std::vector<std::wstring> Messages();
    static std::atomic<int> s_nDeleted;

private:
    static std::mutex s_lock;
    static std::vector<std::wstring> s_messages;
};

class CTestOptionsPage : public CFerrowickPSTFileInfoDlg {
public:
    explicit CTestOptionsPage(CWnd* parent) : CFerrowickPSTFileInfoDlg(parent) {}

    // Answers the folder browser; unset: the real one runs.
    std::function<PIDLIST_ABSOLUTE()> m_answerBrowser;
    BROWSEINFOW m_browseInfo{};
    std::wstring m_strBrowseTitle;
    int m_nBrowsed = 0;
    std::wstring m_strBrowserAnswer;  // what the real browser gave

    // Pages made by Next: quick ones, or real ones when false.
    bool m_bQuickProgressPages = true;

    const CBCGPButton* KitButton(int controlId) const;
    using CFerrowickPSTFileInfoDlg::m_pProgressPage;

protected:
    PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOW& info) override;
    CFerrowickMergeDesDlg* NewProgressPage() override;
};
