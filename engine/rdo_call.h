// The wrapper pattern of the message-store calls: one attempt, one more after any failure, and the
// empty result after a second failure. The library's error details are dropped on purpose: callers
// act on empty results only.
#pragma once

#include <initializer_list>
#include <string>

#include "frame/dispatch_driver.h"

namespace rdo {

template <class T> inline constexpr VARTYPE kResultType = VT_EMPTY;
template <> inline constexpr VARTYPE kResultType<std::wstring> = VT_BSTR;
template <> inline constexpr VARTYPE kResultType<long> = VT_I4;
template <> inline constexpr VARTYPE kResultType<BOOL> = VT_BOOL;
template <> inline constexpr VARTYPE kResultType<IDispatch*> = VT_DISPATCH;

template <class Attempt>
void AttemptTwice(Attempt&& attempt) noexcept {
    try {
        attempt();
    } catch (...) {
        try {
            attempt();
        } catch (...) {
        }
    }
}

// A call with a result of type T (std::wstring, long, BOOL or IDispatch*).
template <class T>
T Call(const CDispatchDriver& object, DISPID id, WORD kind, const char* params = nullptr,
       std::initializer_list<CDispatchArg> args = {}) {
    T result{};
    if (object.IsEmpty()) return result;
    AttemptTwice([&] { object.InvokeHelper(id, kind, kResultType<T>, &result, DispatchParams(params), args); });
    return result;
}

inline CDispatchDriver CallObject(const CDispatchDriver& object, DISPID id, WORD kind, const char* params = nullptr,
                                  std::initializer_list<CDispatchArg> args = {}) {
    return CDispatchDriver(Call<IDispatch*>(object, id, kind, params, args), true);
}

inline void CallNoResult(const CDispatchDriver& object, DISPID id, WORD kind, const char* params = nullptr,
                         std::initializer_list<CDispatchArg> args = {}) {
    if (object.IsEmpty()) return;
    AttemptTwice([&] { object.InvokeHelper(id, kind, VT_EMPTY, nullptr, DispatchParams(params), args); });
}

// One attempt; a failure reaches the caller.
template <class T>
T CallOnce(const CDispatchDriver& object, DISPID id, WORD kind, const char* params = nullptr,
           std::initializer_list<CDispatchArg> args = {}) {
    T result{};
    object.InvokeHelper(id, kind, kResultType<T>, &result, DispatchParams(params), args);
    return result;
}

}  // namespace rdo
