// Stand-ins for the two pages that own the progress page in the program: a first page with a real
// source list and an options page, both from this test's templates.
#pragma once

#include "frame/dialog.h"
#include "progress_test_ids.h"
#include "pst_list_ctrl.h"

class CTestFirstPage : public CDialog {
public:
    CTestFirstPage() : CDialog(IDD_TEST_FIRST_PAGE, nullptr) {}
    CPstListCtrl m_listPstFiles;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_TEST_SOURCE_LIST, m_listPstFiles);
    }
};

class CTestOptionsPage : public CDialog {
public:
    CTestOptionsPage() : CDialog(IDD_TEST_OPTIONS_PAGE, nullptr) {}
};
