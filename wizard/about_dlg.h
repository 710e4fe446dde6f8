// The About box: the product name, a copyright notice and links to the company's web site and its
// support and sales addresses. A modal kit dialog in the application's visual style.
#pragma once

#include "banner_picture.h"
#include "kit/dialog.h"
#include "kit/static.h"
#include "kit/url_link_button.h"

class CFerrowAboutDlg : public CBCGPDialog {
public:
    CFerrowAboutDlg();
    ~CFerrowAboutDlg() override;

    // Swallows Enter and Esc: the box ends only through OK or the system's Close command.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

    LRESULT OnNcHitTest(WPARAM wParam, LPARAM lParam);

    HFONT m_fontText = nullptr;  // the two text lines: Arial semibold, 15 units high
    CBCGPURLLinkButton m_linkWebsite;
    CBCGPURLLinkButton m_linkSupportMail;
    CBCGPURLLinkButton m_linkSalesMail;
    CBCGPStatic m_staticCopyright;
    CBCGPStatic m_staticProductName;
    CBannerPicture m_banner;
};
