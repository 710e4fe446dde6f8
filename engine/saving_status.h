// The item status of the Join and Merge Contacts copies: "Saving email: 3 from 120: Budget".
#pragma once

#include <string>

#include "engine/merge_host.h"

// Position i of n items in the folder, then the subject (an empty one leaves the text ending in ": ").
std::wstring SavingItemStatus(long i, long n, const std::wstring& subject);

// Shows the text in the item status line, logs it and brings the log's last row into view.
void AnnounceItem(CMergeHost& page, const std::wstring& status);
