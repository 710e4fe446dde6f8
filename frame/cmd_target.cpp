/*
 * Finds a command's handler in the object's message table and runs it; the base table is empty and
 * has no parent.
 */
#include "frame/cmd_target.h"

bool CCmdTarget::OnCmdMsg(UINT id, UINT code) {
    const MessageEntry* entry = GetMessageMap()->FindControl(WM_COMMAND, code, id);
    if (!entry) return false;
    entry->call(*this, MAKEWPARAM(id, code), 0);
    return true;
}

const MessageMap* CCmdTarget::GetMessageMap() const {
    static const MessageMap map(nullptr, {});
    return &map;
}
