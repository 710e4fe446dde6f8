#include "mailstore/item_data.h"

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
