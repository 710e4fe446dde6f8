// A dialog made from a numbered dialog template, run modally (DoModal) or modeless (Create).
#pragma once

#include <windows.h>

#include "frame/dialog_data_exchange.h"
#include "frame/window.h"

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Creates the window, disables its owner and runs a message loop until EndDialog; gives back
    // EndDialog's result, or -1 when the window could not be made or the loop met WM_QUIT.
    virtual INT_PTR DoModal();
    // Creates the window as a modeless dialog; its keyboard handling runs through the caller's loop.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Ends a modal run with `result`; hides a modeless dialog (its window and object stay).
    void EndDialog(int result);

    // Runs DoDataExchange; false when an exchange failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Gives the dialog's keyboard interface (Tab, Enter, Esc, mnemonics) to keys meant for the dialog.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);

    // A command that no table entry of the dialog takes goes on to the application's table.
    bool OnCmdMsg(UINT id, UINT code) override;
    const MessageMap* GetMessageMap() const override;

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND CreateFromTemplate(HWND owner);
    HWND ModalOwner() const;
    LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);

    bool m_bModal = false;
    bool m_bContinueModal = false;
    INT_PTR m_nModalResult = -1;
};
