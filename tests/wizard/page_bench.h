// What the page benchmarks share: a plain Win32 dialog made from a page's own template (the dialog
// manager's procedure only, none of the frame's or the kit's code) as the baseline, work timed on a
// worker thread while this thread pumps messages, and the printing of the rounds' figures.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The template's dialog with a procedure that handles nothing, shown; null when it cannot be made.
HWND CreatePlainDialog(UINT templateId);

// Runs `work` on a thread of its own while this thread pumps its messages (the work's window
// messages go to windows of this thread); the seconds that it took.
double TimeOnWorker(const std::function<void()>& work);

// One program's seconds for each round; the rounds of the page and of its baselines are taken in turn.
struct CFigure {
    std::string name;
    double target = 0;  // for a baseline: the most that the page's time may be, in its times; 0: none
    std::vector<double> seconds;
};

// Milliseconds per unit of each round and their medians, and for each baseline the median of the
// rounds' page / baseline ratios with their spread, beside its target.
void PrintRounds(const std::string& title, const std::string& unit, int unitsPerRound, const CFigure& page,
                 const std::vector<CFigure>& baselines);

// The number of units and of rounds from the command line (`bench [units] [rounds]`), or the defaults;
// and the common controls and the visual manager set up as the program has them.
void StartPageBench(int argc, wchar_t** argv, int& units, int& rounds);
