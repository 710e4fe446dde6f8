/*
 * Keeps one shared tooltip window per top-level window and registers each control on it as a tool
 * keyed by the control's handle. The tooltip's handle is stored as a window property on the
 * top-level window, so FindTooltipWindow can find it from any control below that window.
 * SetControlTooltip creates the tooltip on first use, then adds or updates the control's tool;
 * RemoveControlTooltip deletes the tool but leaves the window.
 */
#include "kit/tooltip.h"

#include <commctrl.h>

namespace {
constexpr wchar_t kTooltipProperty[] = L"kit.Tooltip";

HWND TopLevelOf(HWND control) { return ::GetAncestor(control, GA_ROOT); }

TOOLINFOW ToolOf(HWND control, const wchar_t* text) {
    TOOLINFOW tool{};
    // The V2 size leaves out later fields, so common-controls versions that expect the smaller
    // structure still accept it.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
    // TTF_IDISHWND makes uId the control's handle, and TTF_SUBCLASS lets the tooltip see the
    // control's mouse messages on its own.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = ::GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text);
    return tool;
}
}  // namespace

HWND FindTooltipWindow(HWND control) {
    HWND top = TopLevelOf(control);
    return top ? static_cast<HWND>(::GetPropW(top, kTooltipProperty)) : nullptr;
}

void SetControlTooltip(HWND control, const std::wstring& text) {
    if (!control) return;
    HWND tooltip = FindTooltipWindow(control);
    if (text.empty()) {
        RemoveControlTooltip(control);
        return;
    }
    // A property left behind by a tooltip that was destroyed fails IsWindow, so a new tooltip is
    // made and the property is overwritten.
    if (!tooltip || !::IsWindow(tooltip)) {
        HWND top = TopLevelOf(control);
        // Owned by the top-level window, so it goes with it.
        tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, top, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
        if (!tooltip) return;
        ::SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 400);
        ::SetPropW(top, kTooltipProperty, tooltip);
    }
    TOOLINFOW tool = ToolOf(control, text.c_str());
    // A separate structure is used for the query, because TTM_GETTOOLINFOW fills in the one it is
    // given and would overwrite `tool`.
    TOOLINFOW existing = ToolOf(control, nullptr);
    if (::SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&existing)))
        ::SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    else
        ::SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tooltip, TTM_ACTIVATE, TRUE, 0);
}

void RemoveControlTooltip(HWND control) {
    HWND tooltip = FindTooltipWindow(control);
    if (!tooltip || !::IsWindow(tooltip)) return;
    TOOLINFOW tool = ToolOf(control, nullptr);
    ::SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}
