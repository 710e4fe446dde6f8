/*
 * Program entry: passes the entry arguments straight to the framework's AfxWinMain.
 */
#include <windows.h>

#include "frame/app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    return AfxWinMain(instance, previous, commandLine, show);
}
