// Benchmark: a Merge of 10,000 items from two sources through mailstore/, with the pauses made
// instant, beside the store layer's raw copy of the same items to the same result in the same run.
// The engine should stay within 1.2 times the raw copy's time; the figure given is the median of the
// per-round ratios, with its spread.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/item_key.h"
#include "engine/mailstore_tool.h"
#include "engine/md5.h"
#include "engine/merge_worker.h"
#include "engine/rdo_wrappers.h"
#include "engine/recording_host.h"  // CVectorSourceList, TestAfternoon
#include "engine/temp_folder.h"
#include "frame/dispatch_variant.h"

namespace {

// Each source holds this many items, split evenly over the two folders of kFolders, so a run
// copies 2 × 5000 = 10,000 items.
constexpr int kItemsPerSource = 5000;
// An odd count gives the median a single middle value: with 21 rounds it is the 11th sorted
// figure.
constexpr int kRounds = 21;
const wchar_t* const kFolders[] = {L"Inbox", L"Sent Items"};

// Builds the JSON that `mailstore make` turns into a source file: Inbox and Sent Items with 2500
// notes each. Every item's subject, body and keyTextA carry the id source-folder-index, for
// example 1-0-0 for the first Inbox item of source 1, so no item is a duplicate of another, within
// a source or across both.
std::string SourceDescription(int source) {
    std::string json = "{ \"displayName\": \"Bench " + std::to_string(source) + "\", \"folders\": [";
    const int perFolder = kItemsPerSource / 2;
    for (int f = 0; f < 2; ++f) {
        json += std::string(f ? "," : "") + "{ \"name\": \"" + (f ? "Sent Items" : "Inbox") +
                "\", \"class\": \"IPF.Note\", \"items\": [";
        for (int i = 0; i < perFolder; ++i) {
            const std::string id = std::to_string(source) + "-" + std::to_string(f) + "-" + std::to_string(i);
            json += std::string(i ? "," : "") + "{ \"class\": \"IPM.Note\", \"subject\": \"Message " + id +
                    "\", \"body\": \"Body of message " + id + "\", \"keyTextA\": \"" + id +
                    "\", \"keyInteger\": " + std::to_string(i) + ", \"keyDate\": \"2026-12-14T13:07:43\" }";
        }
        json += "] }";
    }
    return json + "] }";
}

// The middle and the spread of a set of figures; quartiles by linear interpolation between ranks.
struct CSpread {
    double min, lowerQuartile, median, upperQuartile, max;
};

// Sorts its own copy and reads each fraction by rank. With 21 figures, 0.25 gives rank 5.0, the
// sixth value exactly. With 4 figures, 0.25 gives rank 0.75, three quarters of the way from the
// first value to the second. The upper index is clamped so that fraction 1 stays in range. At
// least one figure is expected.
CSpread SpreadOf(std::vector<double> figures) {
    std::sort(figures.begin(), figures.end());
    auto at = [&figures](double fraction) {
        const double rank = fraction * double(figures.size() - 1);
        const size_t below = size_t(rank);
        const size_t above = std::min(below + 1, figures.size() - 1);
        return figures[below] + (rank - double(below)) * (figures[above] - figures[below]);
    };
    return {figures.front(), at(0.25), at(0.5), at(0.75), figures.back()};
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The least the store layer does to copy every item to the same result (content, class and both
// flags): no duplicate map, no host, and key reads only when asked (to show what the check costs).
long RawCopy(const std::vector<std::wstring>& sources, const std::wstring& destPath, bool readKeys) {
    // Opens destPath through one session and each source in turn through another. For every item
    // of Inbox and Sent Items it creates an item of the same class in the same-named destination
    // folder, copies the content into it, carries both flags over and saves it. It returns the
    // count copied, or -1 when either session cannot be created. With readKeys set, each item's
    // key text is built and hashed and the hash thrown away, so that only its cost enters the
    // time.
    CDispatchDriver sourceSession, destSession;
    if (!sourceSession.CreateDispatch(L"Redemption.RDOSession") || !destSession.CreateDispatch(L"Redemption.RDOSession"))
        return -1;
    CDispatchVariant one = CDispatchVariant::I4(1), missing = CDispatchVariant::Missing();
    CDispatchVariant name = CDispatchVariant::Text(L"raw.pst");
    CDispatchDriver destStore(SessionOpenPstStore(destSession, destPath, one.Ptr(), name.Ptr(), missing.Ptr(), one.Ptr()));
    CDispatchDriver destFolders(FolderSubfolderList(StoreTopFolder(destStore)));
    long copied = 0;
    for (const std::wstring& path : sources) {
        CDispatchDriver store(SessionOpenPstStore(sourceSession, path, missing.Ptr(), missing.Ptr(), missing.Ptr(), missing.Ptr()));
        CDispatchDriver sourceFolders(FolderSubfolderList(StoreTopFolder(store)));
        for (const wchar_t* folderName : kFolders) {
            CDispatchVariant byName = CDispatchVariant::Text(folderName);
            CDispatchDriver sourceItems(FolderItemList(SubfolderListEntry(sourceFolders, byName.Ptr())));
            CDispatchDriver destItems(FolderItemList(SubfolderListEntry(destFolders, byName.Ptr())));
            const long count = CollectionCount(sourceItems);
            // Item lists are indexed from 1 through count.
            for (long i = 1; i <= count; ++i) {
                CDispatchDriver item(ItemListEntry(sourceItems, CDispatchVariant::I4(i).Ptr()));
                if (readKeys) {
                    std::wstring subject;
                    Md5HexUpper(ItemKeyText(item, subject));
                }
                CDispatchDriver newItem(ItemListCreate(destItems, CDispatchVariant::Text(ItemClassText(item)).Ptr()));
                ItemCopyInto(item, CDispatchVariant::Object(newItem).Ptr());
                MailItemSetFlagA(newItem, ItemGetFlagA(item));
                MailItemSetFlagB(newItem, ItemGetFlagB(item));
                ItemCommit(newItem);
                ++copied;
            }
        }
        // The source session is ended after each source before the next store is opened through
        // the same driver.
        SessionEnd(sourceSession);
    }
    SessionEnd(destSession);
    return copied;
}

// A host that keeps only what the run needs back (its log rows, for the report) and counts the
// progress steps; the progress page's own cost is not the engine's.
class CBenchHost : public CMergeHost {
public:
    CMergeSettings settings;
    CVectorSourceList sources;
    std::vector<std::wstring> log;
    // Incremented by StepProgress. TimedMerge reports it as the number of items the merge went
    // through.
    long steps = 0;

    // Points the settings' source list at `sources`, so rows pushed onto `sources` are the files
    // the worker reads.
    CBenchHost() { settings.m_pPstList = &sources; }
    CMergeSettings& GetMergeSettings() override { return settings; }
    void AppendLogRow(const std::wstring& text) override { log.push_back(text); }
    void ScrollLogToLastRow() override {}
    int GetLogRowCount() override { return int(log.size()); }
    std::wstring GetLogRowText(int row) override { return log[size_t(row)]; }
    void SetFileStatus(const std::wstring&) override {}
    void SetItemStatus(const std::wstring&) override {}
    void ClearHint() override {}
    void SetProgressRange(int) override {}
    void SetProgressPos(int) override {}
    void SetProgressStep(int) override {}
    void StepProgress() override { ++steps; }
    void SetBusyState(BOOL, int) override {}
    void OnHome() override {}
    void CloseAndShowFirstPage() override {}
    void ShowMessage(const std::wstring&) override {}
    void Pause(DWORD) override {}  // instant
    // Every call returns the same fixed local time, so anything the run derives from the clock is
    // the same in each round.
    bool GetLocalTimeNow(std::tm& now) override {
        now = TestAfternoon();
        return true;
    }
};

struct CTimedCopy {
    double seconds;
    long items;
};

CTimedCopy TimedRawCopy(const std::vector<std::wstring>& sources, const std::wstring& destPath, bool readKeys) {
    auto start = std::chrono::steady_clock::now();
    long copied = RawCopy(sources, destPath, readKeys);
    return {Seconds(start), copied};
}

// Runs the whole Merge worker on the calling thread, with deleted items excluded and an output
// name given per round. The timing covers everything the worker does, from opening the sources to
// attaching the result.
CTimedCopy TimedMerge(const std::vector<std::wstring>& sources, const std::wstring& folder, const std::wstring& name) {
    CBenchHost host;
    host.settings.m_nMergeMode = MODE_MERGE;
    host.settings.m_strOutputFolder = folder;
    host.settings.m_strOutputName = name;
    host.settings.m_bExcludeDeletedItems = 1;
    for (const std::wstring& path : sources) host.sources.rows.push_back({path, L""});
    auto start = std::chrono::steady_clock::now();
    const UINT result = MergeWorkerThread(static_cast<CMergeHost*>(&host));
    // Any worker result other than 1 turns the item count into -1, so the count check in wmain
    // ends the benchmark.
    return {Seconds(start), result == 1 ? host.steps : -1};
}

}  // namespace

int wmain() {
    COwnOutlookStandIn outlook;
    if (!RegisterWithOutlookStandIn()) return 1;
    CTempFolder folder;
    std::vector<std::wstring> sources;
    // Each source is written as a .json description beside its path and then made into a store by
    // the tool. A failed make stops the benchmark with exit code 1.
    for (int s = 1; s <= 2; ++s) {
        const std::wstring path = folder.File(L"source" + std::to_wstring(s) + L".pst");
        WriteTextFile(path + L".json", SourceDescription(s));
        CToolResult make = RunMailstoreTool({L"make", path, path + L".json"});
        if (make.exitCode != 0) {
            std::fprintf(stderr, "mailstore make failed: %s\n", make.err.c_str());
            return 1;
        }
        sources.push_back(path);
    }
    const long items = 2L * kItemsPerSource;

    // The three copies taken in turn within each round, the order turned round every other round, so
    // that a slow moment of the machine falls on all of them alike; the ratio is taken per round.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<double> raw, keyed, merge, ratios;
    for (int round = 1; round <= kRounds; ++round) {
        const std::wstring n = std::to_wstring(round);
        // Every round writes to new files named with the round number, so no copy opens or
        // overwrites an earlier round's result.
        auto rawCopy = [&] { return TimedRawCopy(sources, folder.File(L"raw" + n + L".pst"), false); };
        auto keyedCopy = [&] { return TimedRawCopy(sources, folder.File(L"keyed" + n + L".pst"), true); };
        auto engineMerge = [&] { return TimedMerge(sources, folder.Path(), L"merged" + n + L".pst"); };
        CTimedCopy r{}, k{}, m{};
        // Odd rounds run raw, keyed, engine; even rounds run engine, keyed, raw.
        if (round % 2) {
            r = rawCopy();
            k = keyedCopy();
            m = engineMerge();
        } else {
            m = engineMerge();
            k = keyedCopy();
            r = rawCopy();
        }
        // A copy that did not handle exactly 10,000 items, including a RawCopy that returned -1,
        // ends the benchmark before its time is recorded.
        if (r.items != items || k.items != items || m.items != items) {
            std::fprintf(stderr, "unexpected counts: raw %ld, keyed %ld, engine %ld of %ld\n", r.items, k.items, m.items,
                         items);
            return 1;
        }
        raw.push_back(r.seconds);
        keyed.push_back(k.seconds);
        merge.push_back(m.seconds);
        // For example, 6.0 s for the merge over 5.0 s for the raw copy gives 1.20, the most the
        // target allows.
        ratios.push_back(m.seconds / r.seconds);
    }
    CoUninitialize();

    std::printf("Merge of %ld items from 2 sources through mailstore/ (pauses instant), %d rounds, medians:\n", items,
                kRounds);
    // Prints the median time and the median throughput. The bracket runs from the slowest round,
    // items / max, to the fastest, items / min; for example 10,000 items in 5.0 s is 2000 items/s.
    auto line = [items](const char* name, const std::vector<double>& seconds) {
        const CSpread s = SpreadOf(seconds);
        std::printf("  %s %6.2f s  %8.0f items/s  (%.0f to %.0f)\n", name, s.median, items / s.median, items / s.max,
                    items / s.min);
    };
    line("store layer raw copy:", raw);
    line("raw copy + item keys:", keyed);
    line("engine Merge:        ", merge);
    // Spread of the per-round ratios, not the ratio of two medians, so each ratio compares copies
    // made under the same conditions.
    const CSpread ratio = SpreadOf(ratios);
    std::printf("  engine time / raw copy time, per round: median %.2f, quartiles %.2f to %.2f, min %.2f, max %.2f"
                " (target: at most 1.20)\n",
                ratio.median, ratio.lowerQuartile, ratio.upperQuartile, ratio.min, ratio.max);
    return 0;
}
