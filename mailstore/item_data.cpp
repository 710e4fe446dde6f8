/*
 * Holds an item's properties as an ordered list of name and value pairs and checks them against a
 * fixed table of known names and types. ItemFault reports the first rule an item breaks as text,
 * or empty text when it breaks none. Assign takes a whole list and keeps it only if every name is
 * distinct. The typed getters give a default when the name is absent or holds a value of another
 * type.
 */
#include "mailstore/item_data.h"

#include <cstdint>
#include <unordered_set>

namespace mailstore {

// Lists the known properties and the one type each must hold. Names not listed here may hold any
// type except a date.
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

// A linear search over the ten entries; it returns null for a name not listed.
const FixedProperty* FindFixedProperty(std::wstring_view name) {
    for (const auto& p : FixedProperties())
        if (p.name == name) return &p;
    return nullptr;
}

namespace {

const wchar_t* TypeName(const PropertyValue& value) {
    if (std::holds_alternative<std::wstring>(value)) return L"a text";
    if (std::holds_alternative<long long>(value)) return L"a whole number";
    if (std::holds_alternative<double>(value)) return L"a number";
    if (std::holds_alternative<bool>(value)) return L"true or false";
    return L"a date";
}

// A value of the type the fixed property must hold, for its name in messages and to compare kinds.
PropertyValue OfType(FixedType type) {
    switch (type) {
    case FixedType::Text: return std::wstring();
    case FixedType::Integer32: return 0LL;
    case FixedType::Date: return OleDate{};
    case FixedType::Bool: return false;
    }
    return std::wstring();
}

}  // namespace

// Checks the entries in order and returns at the first fault, so only one fault is reported. For
// example, a class entry holding 5 gives the "not a text" message.
std::wstring ItemFault(const ItemData& data) {
    bool hasClass = false;
    for (const auto& [name, value] : data.Entries()) {
        if (name.empty()) return L"an item property has no name";
        const FixedProperty* fixed = FindFixedProperty(name);
        if (!fixed) {
            // Dates are reserved for the listed date property; unlisted values of any other type
            // pass.
            if (std::holds_alternative<OleDate>(value))
                return L"the item property \"" + name + L"\" holds a date, which only " + std::wstring(prop::kKeyDate) + L" may hold";
            continue;
        }
        const PropertyValue expected = OfType(fixed->type);
        // Integer32 properties are held as long long, so this type check passes and the range is
        // checked next: 3000000000 fails, while -5 passes.
        if (value.index() != expected.index())
            return L"the item member \"" + name + L"\" holds " + TypeName(value) + L", not " + TypeName(expected);
        if (const auto* i = std::get_if<long long>(&value); i && (*i < INT32_MIN || *i > INT32_MAX))
            return L"the item member \"" + name + L"\" holds " + std::to_wstring(*i) + L", which does not fit in 32 bits";
        // A class entry that failed a check has already returned, so hasClass means a class of the
        // right type was seen.
        hasClass = hasClass || fixed->name == prop::kClass;
    }
    // This check comes after the loop, so an item with a bad entry reports that entry rather than
    // a missing class.
    if (!hasClass) return L"an item has no class";
    return {};
}

const PropertyValue* ItemData::Find(std::wstring_view name) const {
    for (const auto& [key, value] : entries_)
        if (key == name) return &value;
    return nullptr;
}

// An existing name has its value replaced in place, keeping the entry's position; a new name is
// appended at the end.
void ItemData::Set(std::wstring_view name, PropertyValue value) {
    for (auto& [key, existing] : entries_) {
        if (key == name) {
            existing = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::wstring(name), std::move(value));
}

// A list with a repeated name is refused whole: entries_ ends up empty and false is returned.
bool ItemData::Assign(std::vector<Entry> entries) {
    entries_ = std::move(entries);
    // Few properties are compared pairwise, which is quicker than building a set.
    constexpr size_t kFew = 16;
    bool distinct = true;
    if (entries_.size() <= kFew) {
        for (size_t i = 0; i < entries_.size() && distinct; ++i)
            for (size_t j = 0; j < i && distinct; ++j) distinct = entries_[i].first != entries_[j].first;
    } else {
        // The views point into entries_, which does not change while the set is alive.
        std::unordered_set<std::wstring_view> names;
        names.reserve(entries_.size());
        for (const auto& entry : entries_)
            if (!names.insert(entry.first).second) { distinct = false; break; }
    }
    if (!distinct) entries_.clear();
    return distinct;
}

// An absent name and a value of another type both give empty text.
std::wstring ItemData::Text(std::wstring_view name) const {
    const PropertyValue* v = Find(name);
    if (const auto* s = v ? std::get_if<std::wstring>(v) : nullptr) return *s;
    return {};
}

// Gives 0 when the name is absent or does not hold a whole number.
long long ItemData::Integer(std::wstring_view name) const {
    const PropertyValue* v = Find(name);
    if (const auto* i = v ? std::get_if<long long>(v) : nullptr) return *i;
    return 0;
}

// Gives the date's number, or 0 when the name is absent or does not hold a date.
double ItemData::Date(std::wstring_view name) const {
    const PropertyValue* v = Find(name);
    if (const auto* d = v ? std::get_if<OleDate>(v) : nullptr) return d->value;
    return 0;
}

// Gives false when the name is absent or does not hold true or false.
bool ItemData::Flag(std::wstring_view name) const {
    const PropertyValue* v = Find(name);
    if (const auto* b = v ? std::get_if<bool>(v) : nullptr) return *b;
    return false;
}

}  // namespace mailstore
