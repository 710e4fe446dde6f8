// The base of every object that has a command table: windows and the application object.
#pragma once

#include "frame/message_map.h"

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Runs the handler of command `id` with notification `code`; false when no table entry takes it.
    virtual bool OnCmdMsg(UINT id, UINT code);

protected:
    // Each class with handlers returns its own table, chained to its base class's table.
    virtual const MessageMap* GetMessageMap() const;
};
