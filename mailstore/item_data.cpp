#include "mailstore/item_data.h"

#include <unordered_set>

namespace mailstore {

const std::vector<FixedProperty>& FixedProperties() {
    static const std::vector<FixedProperty> list = {
        {prop::kClass, FixedType::Text},           {prop::kSubject, FixedType::Text},
        {prop::kBody, FixedType::Text},            {prop::kKeyTextA, FixedType::Text},
        {prop::kKeyTextB, FixedType::Text},        {prop::kKeyInteger, FixedType::Integer32},
        {prop::kKeyDate, FixedType::Date},         {prop::kKeyObjectNumber, FixedType::Integer32},
        {prop::kFlagA, FixedType::Bool},           {prop::kFlagB, FixedType::Bool},
    };
    return list;
}

const FixedProperty* FindFixedProperty(std::wstring_view name) {
    for (const auto& p : FixedProperties())
        if (p.name == name) return &p;
    return nullptr;
}

const PropertyValue* ItemData::Find(std::wstring_view name) const {
    for (const auto& [key, value] : entries_)
        if (key == name) return &value;
    return nullptr;
}

void ItemData::Set(std::wstring_view name, PropertyValue value) {
    for (auto& [key, existing] : entries_) {
        if (key == name) {
            existing = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::wstring(name), std::move(value));
}

bool ItemData::Assign(std::vector<Entry> entries) {
    entries_ = std::move(entries);
    // Few properties are compared pairwise, which is quicker than building a set.
    constexpr size_t kFew = 16;
    bool distinct = true;
    if (entries_.size() <= kFew) {
        for (size_t i = 0; i < entries_.size() && distinct; ++i)
            for (size_t j = 0; j < i && distinct; ++j) distinct = entries_[i].first != entries_[j].first;
    } else {
        std::unordered_set<std::wstring_view> names;
        names.reserve(entries_.size());
        for (const auto& entry : entries_)
            if (!names.insert(entry.first).second) { distinct = false; break; }
    }
    if (!distinct) entries_.clear();
    return distinct;
}

std::wstring ItemData::Text(std::wstring_view name) const {
    const PropertyValue* v = Find(name);
    if (const auto* s = v ? std::get_if<std::wstring>(v) : nullptr) return *s;
    return {};
}

long long ItemData::Integer(std::wstring_view name) const {
    const PropertyValue* v = Find(name);
    if (const auto* i = v ? std::get_if<long long>(v) : nullptr) return *i;
    return 0;
}

double ItemData::Date(std::wstring_view name) const {
    const PropertyValue* v = Find(name);
    if (const auto* d = v ? std::get_if<OleDate>(v) : nullptr) return d->value;
    return 0;
}

bool ItemData::Flag(std::wstring_view name) const {
    const PropertyValue* v = Find(name);
    if (const auto* b = v ? std::get_if<bool>(v) : nullptr) return *b;
    return false;
}

}  // namespace mailstore
