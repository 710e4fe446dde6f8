// The content of one item: named properties in the order they were first set.
// The members that the dispatch interface exposes are properties with fixed names and types.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace mailstore {

struct OleDate {
    double value = 0;  // days since 30 December 1899, as VT_DATE counts them
    bool operator==(const OleDate&) const = default;
};

using PropertyValue = std::variant<std::wstring, long long, double, bool, OleDate>;

// Names of the properties behind the item members.
namespace prop {
inline constexpr std::wstring_view kClass = L"class";
inline constexpr std::wstring_view kSubject = L"subject";
inline constexpr std::wstring_view kBody = L"body";
inline constexpr std::wstring_view kKeyTextA = L"keyTextA";
inline constexpr std::wstring_view kKeyTextB = L"keyTextB";
inline constexpr std::wstring_view kKeyInteger = L"keyInteger";
inline constexpr std::wstring_view kKeyDate = L"keyDate";
inline constexpr std::wstring_view kKeyObjectNumber = L"keyObjectNumber";
inline constexpr std::wstring_view kFlagA = L"flagA";
inline constexpr std::wstring_view kFlagB = L"flagB";
}  // namespace prop

// The fixed properties in the order a dump lists them, each with the value type it must hold.
enum class FixedType { Text, Integer32, Date, Bool };
struct FixedProperty {
    std::wstring_view name;
    FixedType type;
};
const std::vector<FixedProperty>& FixedProperties();
const FixedProperty* FindFixedProperty(std::wstring_view name);

class ItemData;
// Why no description and no save gives the item, or empty when one does: an item has a class,
// each member of a fixed name holds its type (the whole numbers in 32 bits), and a further
// property has a name and holds no date. A store holding such an item would dump to a
// description that makes another store, or none.
std::wstring ItemFault(const ItemData& data);

class ItemData {
public:
    using Entry = std::pair<std::wstring, PropertyValue>;

    const PropertyValue* Find(std::wstring_view name) const;
    void Set(std::wstring_view name, PropertyValue value);
    // Takes the entries, in their order, in place of what the item holds, in time linear in their
    // number (setting them one by one searches the item for each). False, and the item left empty,
    // when a name comes twice.
    bool Assign(std::vector<Entry> entries);
    const std::vector<Entry>& Entries() const { return entries_; }

    // Typed reads with the empty value for an absent property.
    std::wstring Text(std::wstring_view name) const;
    long long Integer(std::wstring_view name) const;
    double Date(std::wstring_view name) const;
    bool Flag(std::wstring_view name) const;

    bool operator==(const ItemData&) const = default;

private:
    std::vector<Entry> entries_;
};

}  // namespace mailstore
