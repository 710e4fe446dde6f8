/*
 * A dialog that lets the user pick one of two bitness options and, on OK, starts a program from
 * the running program's own folder. OnInitDialog sets the icon, prepares the link control and
 * checks the 32-bit button. The two radio handlers keep exactly one button checked. OnOK reads the
 * program names from prog.inf beside the executable, starts the one for the checked button through
 * the shell, and ends the dialog either way. OnPaint and OnQueryDragIcon draw the icon while the
 * window is minimized.
 */
#include "launcher/wrenfield_dlg.h"

#include <shellapi.h>

#include <memory>

#include "frame/app.h"
#include "launcher/prog_inf.h"
#include "launcher/res/resource.h"

namespace {
// Another firm's page on finding out the edition of the installed Outlook.
constexpr wchar_t kOutlookVersionUrl[] =
    L"https://support.microsoft.com/office/what-version-of-outlook-do-i-have-b3a9568c-edb5-42b9-9825-d48d82b2257c";

// Deleter for FileHandle. A unique_ptr calls it only for a non-null handle, which is why OnOK
// turns INVALID_HANDLE_VALUE into null before wrapping it.
struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// The folder of the running program, with its final backslash; empty when the path has none.
std::wstring OwnFolder() {
    // The buffer starts zeroed, so a failed call gives an empty path and then an empty folder.
    wchar_t path[512] = {};
    ::GetModuleFileNameW(nullptr, path, 512);
    std::wstring folder(path);
    size_t slash = folder.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}
}  // namespace

// The icon handle is loaded once here and then used by both SetIcon calls, OnPaint and
// OnQueryDragIcon.
CWrenfieldProjDlg::CWrenfieldProjDlg()
    : CDialog(IDD_WRENFIELDPROJ_DIALOG, nullptr),
      m_hIcon(::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

const MessageMap* CWrenfieldProjDlg::GetMessageMap() const {
    // The static table is built on the first call and shared by every later one. It is given the
    // base class's map as its parent.
    static const MessageMap map(CDialog::GetMessageMap(),
                                {
                                    OnMessage(WM_PAINT, &CWrenfieldProjDlg::OnPaint),
                                    OnMessage(WM_QUERYDRAGICON, &CWrenfieldProjDlg::OnQueryDragIcon),
                                    OnCommand(IDC_RADIO_32BIT, &CWrenfieldProjDlg::OnRadio32Bit),
                                    OnCommand(IDC_RADIO_64BIT, &CWrenfieldProjDlg::OnRadio64Bit),
                                    OnCommand(IDOK, &CWrenfieldProjDlg::OnOK),
                                    OnCommand(IDCANCEL, &CWrenfieldProjDlg::OnCancel),
                                    OnCommand(IDC_LINK_OUTLOOK_VERSION, &CWrenfieldProjDlg::OnLinkOutlookVersion),
                                });
    return &map;
}

void CWrenfieldProjDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_RADIO_32BIT, m_radio32Bit);
    DDX_Control(dx, IDC_RADIO_64BIT, m_radio64Bit);
    DDX_Control(dx, IDC_LINK_OUTLOOK_VERSION, m_linkOutlookVersion);
}

BOOL CWrenfieldProjDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    // The large and the small icon are both set from the same handle.
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The link stays hidden: the template makes it without the visible style and nothing shows it.
    m_linkOutlookVersion.SetURLPrefix(L"");
    m_linkOutlookVersion.SetURL(kOutlookVersionUrl);
    m_linkOutlookVersion.SizeToContent();
    m_linkOutlookVersion.SetWindowText(L"how to Know MS Outlook Version");
    m_linkOutlookVersion.m_bDrawFocus = FALSE;

    // The 32-bit option starts checked, and the radio handlers keep exactly one of the two checked
    // from here on.
    m_radio32Bit.SetCheck(BST_CHECKED);
    m_radio64Bit.SetCheck(BST_UNCHECKED);
    // Returning TRUE lets the system give the focus to the first control.
    return TRUE;
}

void CWrenfieldProjDlg::OnPaint() {
    // Only a minimized window is painted here; in every other state Default does the ordinary
    // painting.
    if (!IsIconic()) {
        Default();
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(&client);
    // Centres the icon. With a 36-pixel-wide client area and a 32-pixel icon, x is (36 - 32 + 1) /
    // 2 = 2.
    int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &paint);
}

// The icon handle is also what is shown while the minimized window is dragged.
HCURSOR CWrenfieldProjDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

// Each radio button is a group of its own, so the system leaves the other one as it was.
void CWrenfieldProjDlg::OnRadio32Bit() {
    m_radio32Bit.SetCheck(BST_CHECKED);
    m_radio64Bit.SetCheck(BST_UNCHECKED);
}

void CWrenfieldProjDlg::OnRadio64Bit() {
    m_radio32Bit.SetCheck(BST_UNCHECKED);
    m_radio64Bit.SetCheck(BST_CHECKED);
}

void CWrenfieldProjDlg::OnLinkOutlookVersion() {}

// The name is appended to the folder as it is. The shell then opens the resulting path, which for
// an executable starts it in a normal window.
void CWrenfieldProjDlg::StartProgram(const std::wstring& folder, const std::wstring& name) const {
    std::wstring path = folder + name;
    ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CWrenfieldProjDlg::OnOK() {
    std::wstring folder = OwnFolder();
    // prog.inf is looked for beside the running program, not in the current working directory.
    std::wstring infPath = folder + L"prog.inf";

    // No sharing: while another program holds the file open, nothing is started. The file stays open
    // until the dialog has ended.
    HANDLE opened = ::CreateFileW(infPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
    FileHandle file(opened == INVALID_HANDLE_VALUE ? nullptr : opened);
    if (file) {
        // If reading or splitting fails, names stays empty and no program is started.
        std::optional<std::wstring> text = ReadProgInfText(file.get());
        std::optional<ProgramNames> names = text ? SplitProgramNames(*text) : std::nullopt;
        if (names) {
            // The two checks are independent, so each checked button starts its own program. The
            // radio handlers keep this to one.
            if (m_radio32Bit.GetCheck() == BST_CHECKED) StartProgram(folder, names->for32Bit);
            if (m_radio64Bit.GetCheck() == BST_CHECKED) StartProgram(folder, names->for64Bit);
        }
    }
    // The dialog ends on every path, whether or not a program was started.
    CDialog::OnOK();
}
