// What the wizard's pages share: no caption bar, so the page is dragged by its surface; Enter and
// Esc do nothing; Close ends the whole program after a question; the help button drops a menu.
#pragma once

#include "banner_picture.h"
#include "frame/dialog.h"
#include "frame/menu.h"
#include "kit/button.h"
#include "kit/menu_button.h"

// Gives a kit button its normal and hot images (PNG resources) and its tooltip.
void SetButtonLook(CBCGPButton& button, UINT normalImage, UINT hotImage, const wchar_t* tooltip);

class CWizardPage : public CDialog {
public:
    CWizardPage(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

    // Swallows Enter and Esc before the dialog's own keyboard handling.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

    // Loads the help menu and hands its pop-up to the help button, drawn as the kit's own menu.
    void InitHelpMenu();
    // A message box owned by the page, captioned with the product title.
    int ShowPageMessage(const wchar_t* text, UINT type = MB_ICONINFORMATION | MB_OK) const;

    // Close: refuses (after telling the user why) when this returns true; then asks the question.
    virtual bool RefuseClose() { return false; }
    virtual const wchar_t* CloseQuestion() const { return L"Do you really want to close the application?"; }

    LRESULT OnNcHitTest(WPARAM wParam, LPARAM lParam);
    void OnCloseApp();
    void OnHelpMenu();

    CMenu m_menuHelp;
    CBCGPMenuButton m_btnHelp;
    CBannerPicture m_banner;
};
