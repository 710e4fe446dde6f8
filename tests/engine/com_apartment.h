// A single-threaded COM apartment on the test's thread, from its construction to its destruction.
#pragma once

#include <objbase.h>

struct ComApartment {
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};
