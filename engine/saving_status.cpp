/*
 * Builds the per-item progress text and puts it in the status line and a new log row, scrolled
 * into view.
 */
#include "engine/saving_status.h"

std::wstring SavingItemStatus(long i, long n, const std::wstring& subject) {
    return L"Saving email: " + std::to_wstring(i) + L" from " + std::to_wstring(n) + L": " + subject;
}

void AnnounceItem(CMergeHost& page, const std::wstring& status) {
    page.SetItemStatus(status);
    page.AppendLogRow(status);
    page.ScrollLogToLastRow();
}
