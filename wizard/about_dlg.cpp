#include "about_dlg.h"

#include "dialog_keys.h"
#include "res/about_ids.h"
#include "res/resource.h"
#include "storejoiner_app.h"

namespace {
// Short enough for the one line of its static in the semibold font, also at the system's narrower
// dialog units.
constexpr wchar_t kCopyright[] = L"\u00A9 2017-2026 Morvex. All rights reserved.";

// The link's address is its text, as the template gives it.
void SetUpLink(CBCGPURLLinkButton& link, const wchar_t* prefix, const wchar_t* tooltip) {
    link.SetURLPrefix(prefix);
    link.SetURL(link.GetWindowText().c_str());
    link.SizeToContent();
    link.SetTooltip(tooltip);
    link.m_bDrawFocus = FALSE;
}
}  // namespace

CFerrowAboutDlg::CFerrowAboutDlg()
    : CBCGPDialog(IDD_ABOUTBOX, nullptr),
      m_fontText(::CreateFontW(15, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH, L"Arial")) {}

CFerrowAboutDlg::~CFerrowAboutDlg() {
    // The statics that use the font go first.
    DestroyWindow();
    if (m_fontText) ::DeleteObject(m_fontText);
}

const MessageMap* CFerrowAboutDlg::GetMessageMap() const {
    static const MessageMap map(CBCGPDialog::GetMessageMap(),
                                {
                                    OnMessage(WM_NCHITTEST, &CFerrowAboutDlg::OnNcHitTest),
                                });
    return &map;
}

void CFerrowAboutDlg::DoDataExchange(CDataExchange* dx) {
    CBCGPDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ABOUT_LINK_WEBSITE, m_linkWebsite);
    DDX_Control(dx, IDC_ABOUT_LINK_SUPPORT_MAIL, m_linkSupportMail);
    DDX_Control(dx, IDC_ABOUT_LINK_SALES_MAIL, m_linkSalesMail);
    DDX_Control(dx, IDC_ABOUT_STATIC_COPYRIGHT, m_staticCopyright);
    DDX_Control(dx, IDC_ABOUT_STATIC_PRODUCT_NAME, m_staticProductName);
}

BOOL CFerrowAboutDlg::OnInitDialog() {
    CBCGPDialog::OnInitDialog();
    m_banner.FitToDialogUnits(m_hWnd);
    EnableVisualManagerStyle(TRUE, FALSE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);

    SetUpLink(m_linkWebsite, L"", L"Company website");
    SetUpLink(m_linkSupportMail, L"mailto:", L"Support email address");
    SetUpLink(m_linkSalesMail, L"mailto:", L"Sales email address");

    m_staticCopyright.SetWindowText(kCopyright);
    m_staticCopyright.SetFont(m_fontText, TRUE);
    m_staticProductName.SetWindowText(L"Morvex Quillon");
    m_staticProductName.SetFont(m_fontText, TRUE);

    SetWindowText(kProductTitle);
    return TRUE;
}

LRESULT CFerrowAboutDlg::OnNcHitTest(WPARAM, LPARAM) {
    // Every point of the box, its caption buttons included, drags it.
    Default();
    return HTCAPTION;
}

BOOL CFerrowAboutDlg::PreTranslateMessage(MSG* msg) {
    SwallowEnterAndEsc(msg);
    return CBCGPDialog::PreTranslateMessage(msg);
}
