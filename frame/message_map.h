// Command tables: each class maps window messages, commands and notifications to its member handlers.
// A table holds its entries in order and chains to its base class's table, so the first matching entry of
// the most derived class wins.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

class CCmdTarget;

struct MessageEntry {
    UINT message = 0;  // WM_COMMAND, WM_NOTIFY or any other window message
    UINT code = 0;     // notification code of WM_COMMAND and WM_NOTIFY entries
    UINT id = 0;       // control or command id of WM_COMMAND and WM_NOTIFY entries
    std::function<LRESULT(CCmdTarget&, WPARAM, LPARAM)> call;
};

class MessageMap {
public:
    MessageMap(const MessageMap* base, std::initializer_list<MessageEntry> entries);

    // The first entry for a plain message, searched in this table and then in its bases.
    const MessageEntry* FindMessage(UINT message) const;
    // The first entry for a command (WM_COMMAND) or notification (WM_NOTIFY) from the given id.
    const MessageEntry* FindControl(UINT message, UINT code, UINT id) const;

private:
    const MessageMap* m_base;
    std::vector<MessageEntry> m_entries;
};

namespace message_map_detail {

template <class R>
LRESULT ToResult(R value) {
    if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<LRESULT>(value);
    else
        return static_cast<LRESULT>(value);
}

// Adapts a member handler that takes nothing or (WPARAM, LPARAM) and returns nothing, a number or a handle.
template <class T, class R, class... Args>
std::function<LRESULT(CCmdTarget&, WPARAM, LPARAM)> Adapt(R (T::*handler)(Args...)) {
    return [handler](CCmdTarget& target, WPARAM wParam, LPARAM lParam) -> LRESULT {
        T& self = static_cast<T&>(target);
        if constexpr (sizeof...(Args) == 0) {
            if constexpr (std::is_void_v<R>) {
                (self.*handler)();
                return 0;
            } else {
                return ToResult((self.*handler)());
            }
        } else {
            static_assert(std::is_invocable_v<R (T::*)(Args...), T&, WPARAM, LPARAM>,
                          "a message handler takes nothing or (WPARAM, LPARAM)");
            if constexpr (std::is_void_v<R>) {
                (self.*handler)(wParam, lParam);
                return 0;
            } else {
                return ToResult((self.*handler)(wParam, lParam));
            }
        }
    };
}

}  // namespace message_map_detail

// Any window message; the handler's result, if it has one, is the message's result.
template <class T, class R, class... Args>
MessageEntry OnMessage(UINT message, R (T::*handler)(Args...)) {
    return {message, 0, 0, message_map_detail::Adapt(handler)};
}

// A notification sent through WM_COMMAND by control `id`, such as EN_CHANGE or LBN_SELCHANGE.
template <class T>
MessageEntry OnControl(UINT code, UINT id, void (T::*handler)()) {
    return {WM_COMMAND, code, id, message_map_detail::Adapt(handler)};
}

// A menu or accelerator command, or a click of button `id` (both arrive with code 0).
template <class T>
MessageEntry OnCommand(UINT id, void (T::*handler)()) {
    return OnControl(BN_CLICKED, id, handler);
}

// A notification sent through WM_NOTIFY by control `id`; the handler stores the message's result.
template <class T>
MessageEntry OnNotify(UINT code, UINT id, void (T::*handler)(NMHDR*, LRESULT*)) {
    return {WM_NOTIFY, code, id, [handler](CCmdTarget& target, WPARAM, LPARAM lParam) -> LRESULT {
                LRESULT result = 0;
                (static_cast<T&>(target).*handler)(reinterpret_cast<NMHDR*>(lParam), &result);
                return result;
            }};
}
