/*
 * Builds the kit's message box at run time. BCGPMessageBox gathers the text, buttons, icon and
 * check label into BoxParams and writes an in-memory dialog template whose controls all have zero
 * size. It then runs that template modally. BoxProc keeps a pointer to those BoxParams in
 * DWLP_USER. On WM_INITDIALOG it sets the icon and check state, and LayOut measures the text with
 * the dialog font and places every control and the box itself in pixels. A button click ends the
 * dialog with that button's id, after the check state is copied back.
 */
#include "kit/message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/app.h"
#include "frame/window.h"

namespace {

// The icon static's id must differ from the text id and the button ids, since GetDlgItem finds
// each control by id.
constexpr int kIconId = 1002;
constexpr int kMargin = 12;       // pixels around the content
constexpr int kButtonWidth = 80;  // pixels
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;

// Lives on BCGPMessageBox's stack for the whole box. `checked` carries the start state in and the
// final state out.
struct BoxParams {
    std::wstring text;
    std::wstring checkLabel;
    BOOL checked = FALSE;
    UINT type = MB_OK;
    std::vector<int> buttons;
    HICON icon = nullptr;
};

// Any other button type, such as MB_RETRYCANCEL, falls back to a single OK.
std::vector<int> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    default: return {IDOK};
    }
}

// Ids not listed here, in practice IDOK, are labelled OK.
const wchar_t* ButtonText(int id) {
    switch (id) {
    case IDCANCEL: return L"Cancel";
    case IDYES: return L"&Yes";
    case IDNO: return L"&No";
    default: return L"OK";
    }
}

// Any other MB_ICONMASK value gives no icon, and LayOut then leaves out the icon column.
HICON IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONINFORMATION: return ::LoadIconW(nullptr, IDI_INFORMATION);
    case MB_ICONQUESTION: return ::LoadIconW(nullptr, IDI_QUESTION);
    case MB_ICONWARNING: return ::LoadIconW(nullptr, IDI_WARNING);
    case MB_ICONERROR: return ::LoadIconW(nullptr, IDI_ERROR);
    default: return nullptr;
    }
}

// An in-memory dialog template; the controls are placed in pixels when the box starts.
class TemplateWriter {
public:
    void Word(WORD value) { m_words.push_back(value); }
    void Text(const std::wstring& text) {
        for (wchar_t c : text) m_words.push_back(static_cast<WORD>(c));
        m_words.push_back(0);
    }
    // Each control entry must start on a DWORD boundary; the padding is counted in WORDs from the
    // start of the template.
    void Align() {
        if (m_words.size() % 2) m_words.push_back(0);
    }
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    // A control of a predefined class (0x0080 button, 0x0082 static).
    void Control(DWORD style, int id, WORD atom, const std::wstring& text) {
        // The entry holds the style and extended style, then x, y, cx and cy, all zero because
        // LayOut places the controls later. Then come the id, 0xFFFF with the class atom, the text
        // and a zero creation-data count.
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (int i = 0; i < 4; ++i) Word(0);
        Word(static_cast<WORD>(id));
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);
    }
    std::vector<WORD> Take() { return std::move(m_words); }

private:
    std::vector<WORD> m_words;
};

std::vector<WORD> BuildTemplate(const std::wstring& caption, const BoxParams& params) {
    TemplateWriter writer;
    // The icon and text statics are always present: MB_YESNOCANCEL with a check label gives 2 + 1
    // + 3 = 6 controls.
    const int controls = 2 + (params.checkLabel.empty() ? 0 : 1) + static_cast<int>(params.buttons.size());
    writer.Dword(DS_MODALFRAME | DS_SETFONT | DS_CENTER | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    writer.Dword(0);
    writer.Word(static_cast<WORD>(controls));
    // The box's position and size are zero here as well; LayOut sizes and centres the window once
    // it exists.
    for (int i = 0; i < 4; ++i) writer.Word(0);
    writer.Word(0);  // no menu
    writer.Word(0);  // the dialog class
    writer.Text(caption);
    // DS_SETFONT requires the point size and face name right after the caption.
    writer.Word(8);
    writer.Text(L"MS Shell Dlg");
    writer.Control(SS_ICON, kIconId, 0x0082, L"");
    writer.Control(SS_LEFT | SS_NOPREFIX, kKitMessageBoxTextId, 0x0082, params.text);
    if (!params.checkLabel.empty())
        writer.Control(BS_AUTOCHECKBOX | WS_TABSTOP, kKitMessageBoxCheckId, 0x0080, params.checkLabel);
    bool first = true;
    for (int id : params.buttons) {
        // The first button is the default push button and starts the tab group, so Enter presses
        // it.
        writer.Control((first ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON) | WS_TABSTOP, id, 0x0080, ButtonText(id));
        first = false;
    }
    return writer.Take();
}

void MoveControl(HWND box, int id, int x, int y, int width, int height) {
    ::SetWindowPos(::GetDlgItem(box, id), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Places the icon, the text, the check box and the buttons, and sizes the box around them.
void LayOut(HWND box, const BoxParams& params) {
    HDC dc = ::GetDC(box);
    // Measurement uses the font the dialog's controls draw with.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0)));
    const int iconSize = params.icon ? ::GetSystemMetrics(SM_CXICON) : 0;
    const int textLeft = kMargin + (iconSize ? iconSize + kMargin : 0);
    // Text wraps at 420 pixels; DT_CALCRECT returns the wrapped width and height in text.right and
    // text.bottom.
    RECT text{0, 0, 420, 0};
    ::DrawTextW(dc, params.text.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    RECT check{0, 0, 0, 0};
    if (!params.checkLabel.empty()) ::DrawTextW(dc, params.checkLabel.c_str(), -1, &check, DT_CALCRECT | DT_SINGLELINE);
    ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);

    // Buttons are 80 wide with gaps of 8, so three buttons need 3 * 88 - 8 = 256 pixels.
    const int buttonsWidth = static_cast<int>(params.buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    // The extra 24 pixels leave room for the check box square and its gap. Without a label,
    // check.right stays 0, and so does checkWidth.
    const int checkWidth = check.right ? check.right + 24 : 0;
    // The widest row plus margins sets the width: with no icon, text 200 wide and three buttons,
    // max(212, 12, 268) + 12 = 280.
    const int contentWidth = std::max({textLeft + static_cast<int>(text.right), textLeft + checkWidth,
                                       kMargin + buttonsWidth}) + kMargin;
    // The text row is at least as tall as the icon, and the text is centred vertically within it.
    const int textHeight = std::max(static_cast<int>(text.bottom), iconSize);
    int y = kMargin;
    MoveControl(box, kIconId, kMargin, y, iconSize, iconSize);
    MoveControl(box, kKitMessageBoxTextId, textLeft, y + (textHeight - text.bottom) / 2, text.right, text.bottom);
    y += textHeight + kMargin;
    if (checkWidth) {
        MoveControl(box, kKitMessageBoxCheckId, textLeft, y, checkWidth, std::max(static_cast<int>(check.bottom), 16) + 2);
        y += check.bottom + 2 + kMargin;
    }
    // The buttons are right-aligned, ending one margin from the right edge.
    int x = contentWidth - kMargin - buttonsWidth;
    for (int id : params.buttons) {
        MoveControl(box, id, x, y, kButtonWidth, kButtonHeight);
        x += kButtonWidth + kButtonGap;
    }
    y += kButtonHeight + kMargin;

    // The client size becomes a window size for the box's own frame styles.
    RECT frame{0, 0, contentWidth, y};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(box, GWL_EXSTYLE)));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Centred over the owner, or on the screen.
    RECT over{};
    HWND owner = ::GetWindow(box, GW_OWNER);
    // When the owner is missing, hidden or unreadable, the box is centred in the work area
    // instead.
    if (!owner || !::IsWindowVisible(owner) || !::GetWindowRect(owner, &over))
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    ::SetWindowPos(box, nullptr, over.left + (over.right - over.left - width) / 2,
                   over.top + (over.bottom - over.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool HasCancel(const BoxParams& params) {
    return std::find(params.buttons.begin(), params.buttons.end(), IDCANCEL) != params.buttons.end();
}

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_INITDIALOG stores the pointer are left to the default
    // handling.
    auto* params = reinterpret_cast<BoxParams*>(::GetWindowLongPtrW(box, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        params = reinterpret_cast<BoxParams*>(lParam);
        ::SetWindowLongPtrW(box, DWLP_USER, lParam);
        ::SendDlgItemMessageW(box, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(params->icon), 0);
        ::CheckDlgButton(box, kKitMessageBoxCheckId, params->checked ? BST_CHECKED : BST_UNCHECKED);
        LayOut(box, *params);
        // MessageBeep takes the same MB_ICON value, so the sound matches the icon.
        if (params->type & MB_ICONMASK) ::MessageBeep(params->type & MB_ICONMASK);
        // The focus starts on the first button, as in the system's box, not on the check box.
        ::SetFocus(::GetDlgItem(box, params->buttons.front()));
        // FALSE keeps the focus set above instead of letting the system pick a control.
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Clicks on the check box only toggle it, and notifications other than clicks are ignored.
        if (id == kKitMessageBoxCheckId || HIWORD(wParam) != BN_CLICKED) return FALSE;
        // Esc and the close box mean Cancel; a box with only OK takes them as OK, as the system's does.
        if (id == IDCANCEL && !HasCancel(*params)) {
            // With several buttons but no Cancel, as in Yes/No, Esc and the close box do nothing.
            if (params->buttons.size() != 1) return TRUE;
            id = IDOK;
        }
        // The state is read before EndDialog, while the check box still exists; without one it
        // reads as unchecked.
        params->checked = ::IsDlgButtonChecked(box, kKitMessageBoxCheckId) == BST_CHECKED;
        ::EndDialog(box, id);
        return TRUE;
    }
    }
    return FALSE;
}

}  // namespace

int BCGPMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type, const wchar_t* checkLabel,
                   BOOL* checked) {
    BoxParams params;
    params.text = text ? text : L"";
    params.checkLabel = checkLabel ? checkLabel : L"";
    params.checked = checked ? *checked : FALSE;
    params.type = type;
    params.buttons = ButtonsOf(type);
    params.icon = IconOf(type);
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        // The main window's top-level ancestor becomes the owner.
        if (main && main->m_hWnd) owner = ::GetAncestor(main->m_hWnd, GA_ROOT);
    }
    // The template and params must outlive the modal call, which returns only when the box closes.
    std::vector<WORD> dialog = BuildTemplate(caption ? caption : L"", params);
    INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                                              reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), owner, &BoxProc,
                                              reinterpret_cast<LPARAM>(&params));
    // A result of -1 means the box could not be created. That case, like 0, returns 0 and leaves
    // *checked untouched.
    if (result <= 0) return 0;
    if (checked) *checked = params.checked;
    return static_cast<int>(result);
}
