// The frame's dialogs in this process: command tables, data exchange, modal and modeless runs.
#include <gmock/gmock.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/app.h"
#include "frame/dialog.h"
#include "frame_dialog_test_ids.h"

namespace {

using testing::ElementsAre;

// The modeless test also posts it to the host, to run a second script there after the page's keys.
constexpr UINT WM_TEST_STEP = WM_APP + 1;  // runs the test's script once the dialog's loop runs
// Both BaseDialog (answering 1) and TestDialog (answering wParam × 2) map it, which shows which
// entry takes precedence.
constexpr UINT WM_TEST_QUERY = WM_APP + 2;

// A control member that notes what reaches it, first as the window's own messages, then as notifications
// that it sent to its parent.
class RecordingControl : public CWnd {
public:
    // Only WM_SETTEXT is recorded; every message is still passed on to CWnd::WindowProc.
    std::vector<UINT> messages;
    std::vector<UINT> notifications;
    bool swallowNotifications = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETTEXT) messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Sees the WM_COMMAND its parent received from it and records the notification code. Returning
    // TRUE keeps the notification from the dialog's own table.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) override {
        if (message == WM_COMMAND) notifications.push_back(HIWORD(wParam));
        return swallowNotifications;
    }
};

// TestDialog chains its map to this one, so these entries are reached only for what TestDialog
// does not map.
class BaseDialog : public CDialog {
public:
    explicit BaseDialog(CWnd* parent = nullptr) : CDialog(IDD_TEST_DIALOG, parent) {}
    std::vector<std::string> calls;

protected:
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map(CDialog::GetMessageMap(), {
                                                                  OnCommand(IDC_TEST_BUTTON, &BaseDialog::OnBasePress),
                                                                  OnMessage(WM_TEST_QUERY, &BaseDialog::OnBaseQuery),
                                                              });
        return &map;
    }
    void OnBasePress() { calls.push_back("base press"); }
    LRESULT OnBaseQuery(WPARAM, LPARAM) { return 1; }
};

class TestDialog : public BaseDialog {
public:
    explicit TestDialog(CWnd* parent = nullptr) : BaseDialog(parent) {}
    std::function<void(TestDialog&)> script;  // runs once the dialog is up
    RecordingControl edit;
    RecordingControl button;
    bool bindControls = true;

    using CDialog::Default;

protected:
    const MessageMap* GetMessageMap() const override {
        // Searched before BaseDialog's entries: WM_TEST_QUERY answers wParam × 2, while BN_CLICKED
        // from IDC_TEST_BUTTON falls through to BaseDialog's press handler.
        static const MessageMap map(BaseDialog::GetMessageMap(),
                                    {
                                        OnMessage(WM_TEST_STEP, &TestDialog::OnStep),
                                        OnControl(EN_CHANGE, IDC_TEST_EDIT, &TestDialog::OnEditChange),
                                        OnControl(EN_SETFOCUS, IDC_TEST_EDIT, &TestDialog::OnEditFocus),
                                        OnMessage(WM_TEST_QUERY, &TestDialog::OnQuery),
                                        OnNotify(NM_CLICK, IDC_TEST_BUTTON, &TestDialog::OnNotifyClick),
                                        OnMessage(WM_SETTEXT, &TestDialog::OnSetText),
                                    });
        return &map;
    }
    void DoDataExchange(CDataExchange* dx) override {
        if (!bindControls) return;
        DDX_Control(dx, IDC_TEST_EDIT, edit);
        DDX_Control(dx, IDC_TEST_BUTTON, button);
    }
    BOOL OnInitDialog() override {
        // The base call binds the controls through DoDataExchange. The step is posted rather than
        // sent, so the script runs only after initialisation returns and the loop dispatches it.
        BOOL result = CDialog::OnInitDialog();
        PostMessage(WM_TEST_STEP);
        return result;
    }
    void OnOK() override {
        calls.push_back("ok");
        CDialog::OnOK();
    }
    void OnStep() {
        calls.clear();  // the start's own notifications (the first focus) are not the test's
        if (script) script(*this);
    }
    void OnEditChange() { calls.push_back("edit change"); }
    void OnEditFocus() { calls.push_back("edit focus"); }
    // 21 comes back as 42.
    LRESULT OnQuery(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam * 2); }
    void OnNotifyClick(NMHDR* header, LRESULT* result) {
        calls.push_back("notify click");
        *result = static_cast<LRESULT>(header->idFrom) + 1;
    }
    LRESULT OnSetText(WPARAM, LPARAM) {
        calls.push_back("set text");
        // Hands WM_SETTEXT on to the window's own procedure; the caption read back in the Default
        // test changes only through this call.
        return Default();
    }
};

LRESULT Send(const CWnd& to, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(to.m_hWnd, message, wParam, lParam);
}

void SendCommand(const CDialog& dialog, UINT id, UINT code) {
    // lParam carries the control's handle, as a notification from the real control would.
    Send(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, static_cast<int>(id))));
}

TEST(FrameDialog, CommandTableRoutesByMessageCodeAndIdMostDerivedFirst) {
    TestDialog dialog;
    LRESULT query = 0;
    LRESULT notifyResult = 0;
    dialog.script = [&](TestDialog& d) {
        SendCommand(d, IDC_TEST_EDIT, EN_SETFOCUS);
        SendCommand(d, IDC_TEST_EDIT, EN_CHANGE);
        SendCommand(d, IDC_TEST_EDIT, EN_KILLFOCUS);  // no entry: nothing runs
        SendCommand(d, IDC_TEST_BUTTON, BN_CLICKED);  // only the base class maps it
        query = Send(d, WM_TEST_QUERY, 21);           // both map it: the derived entry wins
        NMHDR header{d.GetDlgItem(IDC_TEST_BUTTON), IDC_TEST_BUTTON, static_cast<UINT>(NM_CLICK)};
        notifyResult = Send(d, WM_NOTIFY, IDC_TEST_BUTTON, reinterpret_cast<LPARAM>(&header));
        // 7 becomes DoModal's return value.
        d.EndDialog(7);
    };
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_THAT(dialog.calls, ElementsAre("edit focus", "edit change", "base press", "notify click"));
    EXPECT_EQ(query, 42);
    EXPECT_EQ(notifyResult, IDC_TEST_BUTTON + 1);
    // The run destroys the window and clears m_hWnd.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(FrameDialog, DefaultHandsTheMessageOnToTheWindowsOwnProcedure) {
    TestDialog dialog;
    std::wstring caption;
    dialog.script = [&](TestDialog& d) {
        // Sends WM_SETTEXT to the dialog, which goes through OnSetText and Default.
        d.SetWindowText(L"changed");
        caption = d.GetWindowText();
        d.EndDialog(IDOK);
    };
    dialog.DoModal();
    EXPECT_THAT(dialog.calls, ElementsAre("set text"));
    EXPECT_EQ(caption, L"changed");
}

TEST(FrameDialog, BoundControlsSeeTheirMessagesAndTheirNotificationsFirst) {
    TestDialog dialog;
    dialog.script = [&](TestDialog& d) {
        ::SetWindowTextW(d.GetDlgItem(IDC_TEST_EDIT), L"typed");  // the edit control reports EN_CHANGE
        ::SendMessageW(d.GetDlgItem(IDC_TEST_BUTTON), BM_CLICK, 0, 0);
        // From here on the button keeps its BN_CLICKED, so the dialog's press handler must not run
        // again.
        d.button.swallowNotifications = true;
        ::SendMessageW(d.GetDlgItem(IDC_TEST_BUTTON), BM_CLICK, 0, 0);
        d.EndDialog(IDOK);
    };
    dialog.DoModal();
    EXPECT_THAT(dialog.edit.messages, ElementsAre(static_cast<UINT>(WM_SETTEXT)));
    // Contains, because setting the text may bring other edit notifications besides EN_CHANGE.
    EXPECT_THAT(dialog.edit.notifications, testing::Contains(static_cast<UINT>(EN_CHANGE)));
    // The button records both clicks, including the one it kept from the dialog.
    EXPECT_THAT(dialog.button.notifications, ElementsAre(static_cast<UINT>(BN_CLICKED), static_cast<UINT>(BN_CLICKED)));
    // The second click was kept by the control, so the dialog saw only the first.
    EXPECT_EQ(std::count(dialog.calls.begin(), dialog.calls.end(), "base press"), 1);
    EXPECT_EQ(dialog.edit.m_hWnd, nullptr);  // unbound when the window went
}

TEST(FrameDialog, KeysReachTheDialogThroughTheModalLoop) {
    TestDialog dialog;
    dialog.script = [](TestDialog& d) {
        // With focus on the edit, the posted Enter goes through the modal loop's dialog key
        // handling to the default button.
        HWND edit = d.GetDlgItem(IDC_TEST_EDIT);
        ::SetFocus(edit);
        ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);  // Enter presses the default button, OK
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_THAT(dialog.calls, testing::Contains("ok"));

    TestDialog cancelled;
    // Escape ends the run with IDCANCEL without any button being pressed.
    cancelled.script = [](TestDialog& d) { ::PostMessageW(d.GetDlgItem(IDC_TEST_EDIT), WM_KEYDOWN, VK_ESCAPE, 1); };
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST(FrameDialog, ModalRunDisablesItsOwnerUntilItEnds) {
    TestDialog owner;
    ASSERT_TRUE(owner.Create(IDD_TEST_DIALOG));
    BOOL ownerEnabledDuringRun = TRUE;
    HWND ownerOfDialog = nullptr;
    TestDialog dialog(&owner);
    dialog.script = [&](TestDialog& d) {
        // Read while the run is in progress, from inside the dialog's own script.
        ownerEnabledDuringRun = ::IsWindowEnabled(owner.m_hWnd);
        ownerOfDialog = ::GetWindow(d.m_hWnd, GW_OWNER);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(ownerEnabledDuringRun);
    EXPECT_EQ(ownerOfDialog, owner.m_hWnd);
    // Enabled again once the run has ended.
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
}

TEST(FrameDialog, ModelessDialogGetsItsKeysFromTheLoopThatRunsAndEndDialogOnlyHidesIt) {
    // As with wizard pages: a modeless dialog whose keys arrive through another dialog's modal loop.
    TestDialog page;
    page.bindControls = false;
    TestDialog host;
    bool pageVisibleAfterEnd = true;
    bool pageWindowKept = false;
    host.script = [&](TestDialog& h) {
        // The page's OnInitDialog posts its own WM_TEST_STEP, and the page's script is set before
        // the host's loop dispatches it.
        ASSERT_TRUE(page.Create(IDD_TEST_DIALOG));
        page.ShowWindow(SW_SHOW);
        // Enter is queued before the host's step, so by the time the host's second script runs,
        // the page has already handled Enter.
        page.script = [&](TestDialog& p) {
            ::PostMessageW(p.GetDlgItem(IDC_TEST_EDIT), WM_KEYDOWN, VK_RETURN, 1);
            ::PostMessageW(h.m_hWnd, WM_TEST_STEP, 0, 0);
        };
        // Replaces the host's script, so the WM_TEST_STEP the page posts runs this check rather
        // than the setup again.
        h.script = [&](TestDialog&) {
            pageVisibleAfterEnd = page.IsWindowVisible();
            pageWindowKept = ::IsWindow(page.m_hWnd);
            host.EndDialog(IDOK);
        };
    };
    EXPECT_EQ(host.DoModal(), IDOK);
    // The shown page takes the focus whenever the window system hands it over, which may be after its
    // start: only the keys count here.
    std::erase(page.calls, "edit focus");
    EXPECT_THAT(page.calls, ElementsAre("ok"));
    EXPECT_FALSE(pageVisibleAfterEnd);
    EXPECT_TRUE(pageWindowKept);
}

TEST(FrameDialog, QuitMessageEndsTheModalRunAndIsLeftForTheOuterLoop) {
    TestDialog dialog;
    dialog.script = [](TestDialog&) { ::PostQuitMessage(3); };
    // A WM_QUIT during the run ends it with -1, and the quit stays queued with its exit code 3.
    EXPECT_EQ(dialog.DoModal(), -1);
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST(FrameDialog, MissingControlFailsTheExchange) {
    class Unbindable : public TestDialog {
    protected:
        // IDC_TEST_UNKNOWN names no control in the template, so the exchange fails and UpdateData
        // returns FALSE.
        void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_TEST_UNKNOWN, edit); }
    } dialog;
    BOOL exchanged = TRUE;
    dialog.script = [&](TestDialog& d) {
        exchanged = d.UpdateData(TRUE);
        d.EndDialog(IDCANCEL);
    };
    dialog.DoModal();
    EXPECT_FALSE(exchanged);
}

// Records, in order, the commands that reach the application's own table.
class HelpApp : public CWinApp {
public:
    std::vector<UINT> commands;

protected:
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map(CWinApp::GetMessageMap(), {
                                                                  OnCommand(ID_HELP, &HelpApp::OnHelpCommand),
                                                                  OnCommand(IDC_TEST_UNKNOWN, &HelpApp::OnUnknown),
                                                              });
        return &map;
    }
    void OnHelpCommand() { commands.push_back(ID_HELP); }
    void OnUnknown() { commands.push_back(IDC_TEST_UNKNOWN); }
};

TEST(FrameDialog, CommandsTheDialogDoesNotTakeGoOnToTheApplication) {
    HelpApp app;
    TestDialog dialog;
    // The dialog becomes the main window, and the application's thread is this one.
    app.m_pMainWnd = &dialog;
    app.m_nThreadID = ::GetCurrentThreadId();
    dialog.script = [](TestDialog& d) {
        // The dialog maps no IDC_TEST_UNKNOWN, so the command goes on to HelpApp.
        Send(d, WM_COMMAND, MAKEWPARAM(IDC_TEST_UNKNOWN, 0));
        HELPINFO help{sizeof help};
        Send(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));  // F1 asks the main window for help
        Send(d, WM_COMMAND, MAKEWPARAM(IDC_TEST_BUTTON, 0));   // the dialog's own: not the application's
        d.EndDialog(IDOK);
    };
    dialog.DoModal();
    // The button command is missing because the dialog handled it itself.
    EXPECT_THAT(app.commands, ElementsAre(IDC_TEST_UNKNOWN, ID_HELP));
    MSG quit{};
    // The main window has gone, so its thread's loop is told to end.
    EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
