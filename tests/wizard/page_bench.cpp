/*
 * Makes the baseline dialog from a template with a procedure that handles nothing, times work on a
 * worker thread while the calling thread pumps messages until that work is done, prints each
 * figure's rounds with page/baseline ratio medians, and reads the command line before setting up
 * the controls and visual manager. TimeOnWorker must run on the thread that owns the windows the
 * work sends to.
 */
#include "page_bench.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <thread>

#include "frame/app.h"
#include "kit/visual_manager_2007.h"
#include "ui_driver.h"

namespace {
// Returning TRUE only for WM_INITDIALOG lets the dialog manager set the default focus; every other
// message returns FALSE and gets default handling.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the two middle values, so {1, 3, 5, 9} gives (3 + 5) / 2 = 4; an
    // empty list gives 0.
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
}  // namespace

HWND CreatePlainDialog(UINT templateId) {
    HWND dialog = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(templateId), nullptr,
                                       &PlainDialogProc, 0);
    if (dialog) ::ShowWindow(dialog, SW_SHOW);
    return dialog;
}

double TimeOnWorker(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::chrono::steady_clock::duration took{};
    std::thread worker([&] {
        const auto start = std::chrono::steady_clock::now();
        work();
        took = std::chrono::steady_clock::now() - start;
        done = true;
    });
    // Pumping lets the worker's SendMessage calls to this thread's windows be handled; join then
    // makes the worker's write to `took` visible before it is read.
    PumpUntil([&] { return done.load(); }, INFINITE);
    worker.join();
    return std::chrono::duration<double>(took).count();
}

void PrintRounds(const std::string& title, const std::string& unit, int unitsPerRound, const CFigure& page,
                 const std::vector<CFigure>& baselines) {
    // Seconds for a whole round become milliseconds per unit: 2.5 s over 1000 items gives 2.5 ms.
    const auto perUnit = [&](double seconds) { return seconds * 1000 / unitsPerRound; };
    std::vector<const CFigure*> figures{&page};
    for (const CFigure& baseline : baselines) figures.push_back(&baseline);
    std::printf("%s\n  ms per %s, round by round, and their median:\n", title.c_str(), unit.c_str());
    for (const CFigure* figure : figures) {
        std::printf("  %-36s", figure->name.c_str());
        for (double seconds : figure->seconds) std::printf(" %8.2f", perUnit(seconds));
        std::printf("   median %8.2f\n", perUnit(Median(figure->seconds)));
    }
    for (const CFigure& baseline : baselines) {
        std::vector<double> ratios;
        // Rounds are paired by index and stop at the shorter list; a baseline with no rounds
        // prints no ratio line.
        for (size_t i = 0; i < page.seconds.size() && i < baseline.seconds.size(); ++i)
            ratios.push_back(page.seconds[i] / baseline.seconds[i]);
        if (ratios.empty()) continue;
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("  page time / %s time: median %.2f (spread %.2f to %.2f)", baseline.name.c_str(), Median(ratios),
                    *low, *high);
        if (baseline.target > 0) std::printf("; target: at most %.2f", baseline.target);
        std::printf("\n");
    }
}

void StartPageBench(int argc, wchar_t** argv, int& units, int& rounds) {
    // wcstol gives 0 for text that is not a number, so such and non-positive arguments keep the
    // defaults: `bench abc 5` keeps the units and sets 5 rounds.
    if (argc > 1 && std::wcstol(argv[1], nullptr, 10) > 0) units = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
    if (argc > 2 && std::wcstol(argv[2], nullptr, 10) > 0) rounds = static_cast<int>(std::wcstol(argv[2], nullptr, 10));
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    CBCGPVisualManager2007::SetStyle(CBCGPVisualManager2007::VS2007_ObsidianBlack);
    CBCGPVisualManager::SetDefaultManager<CBCGPVisualManager2007>();
}
