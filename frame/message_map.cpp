/*
 * Finds handlers in a chain of command tables, walking each table in entry order before moving to
 * its base table.
 */
#include "frame/message_map.h"

MessageMap::MessageMap(const MessageMap* base, std::initializer_list<MessageEntry> entries)
    : m_base(base), m_entries(entries) {}

const MessageEntry* MessageMap::FindMessage(UINT message) const {
    // WM_COMMAND and WM_NOTIFY never match here, so a plain-message entry cannot take over
    // commands or notifications.
    for (const MessageMap* map = this; map; map = map->m_base)
        for (const MessageEntry& entry : map->m_entries)
            if (entry.message == message && message != WM_COMMAND && message != WM_NOTIFY) return &entry;
    return nullptr;
}

// Message, code and id must all match exactly, and the most derived table is searched first.
const MessageEntry* MessageMap::FindControl(UINT message, UINT code, UINT id) const {
    for (const MessageMap* map = this; map; map = map->m_base)
        for (const MessageEntry& entry : map->m_entries)
            if (entry.message == message && entry.code == code && entry.id == id) return &entry;
    return nullptr;
}
