/*
 * Converts between a JSON store description and a StoreContent. ContentFromDescription checks the
 * top members, starts from the standard folders, adds the top folder's items, then the nested
 * folders and their items recursively, and hashes any password last. Each error becomes a
 * StoreError naming the offending value's line, column and member path. DescribeStore walks the
 * tree the other way, writing fixed properties as members, further ones under "properties", and
 * dates as ISO text where that text gives them back exactly.
 */
#include "mailstore/store_description.h"

#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <limits>

#include "mailstore/store_error.h"
#include "mailstore/text_convert.h"

namespace mailstore {

namespace {

using json::Value;

// Names the place of the value both by its line and column and by the path of members to it.
[[noreturn]] void Fail(const Value& at, const std::wstring& where, const std::wstring& what) {
    // A value whose line is 0 is named by its member path alone.
    std::wstring place = where;
    if (at.line) place = L"line " + std::to_wstring(at.line) + L", column " + std::to_wstring(at.column) + L" (" + where + L")";
    throw StoreError(L"The store description is wrong at " + place + L": " + what);
}

// A text of the description as a message shows it: in quotes, control characters as escapes.
std::wstring InQuotes(const std::wstring& text) { return FromUtf8(json::Quoted(text)); }

std::wstring KindText(Value::Kind kind) {
    std::string k = json::KindName(kind);
    return std::wstring(k.begin(), k.end());
}

void Expect(const Value& v, Value::Kind kind, const std::wstring& where) {
    if (v.kind != kind) Fail(v, where, L"it must be " + KindText(kind) + L", not " + KindText(v.kind) + L".");
}

// Each key is compared with the allowed list, and the first unknown one fails at its own value.
void CheckKeys(const Value& v, std::initializer_list<const wchar_t*> allowed, const std::wstring& where) {
    for (const auto& [key, value] : v.object) {
        bool known = false;
        for (const wchar_t* a : allowed) known = known || key == a;
        if (!known) Fail(value, where, L"unknown member " + InQuotes(key) + L".");
    }
}

// An absent member gives null. A member of any kind other than a string fails, so an explicit null
// is not taken as absent.
const std::wstring* OptionalText(const Value& v, const wchar_t* key, const std::wstring& where) {
    const Value* m = v.Find(key);
    if (!m) return nullptr;
    Expect(*m, Value::Kind::String, where + L" " + InQuotes(key));
    return &m->text;
}

PropertyValue FixedValue(const FixedProperty& p, const Value& v, const std::wstring& where) {
    switch (p.type) {
    case FixedType::Text:
        Expect(v, Value::Kind::String, where);
        return v.text;
    case FixedType::Bool:
        Expect(v, Value::Kind::Bool, where);
        return v.boolean;
    case FixedType::Integer32:
        Expect(v, Value::Kind::Integer, where);
        // Example: 2147483648 fails, while -2147483648 passes.
        if (v.integer < std::numeric_limits<int32_t>::min() || v.integer > std::numeric_limits<int32_t>::max())
            Fail(v, where, L"the number does not fit in 32 bits.");
        return v.integer;
    case FixedType::Date: {
        // A date is held as a real, which holds every whole number up to 2^53 exactly.
        constexpr long long kExact = 1LL << 53;
        // Only integers are checked: a JSON real is a double already, whereas an integer such as
        // 2^53+1 would round on becoming one.
        if (v.kind == Value::Kind::Integer && (v.integer > kExact || v.integer < -kExact))
            Fail(v, where, L"the whole number is too large to be held exactly as a date.");
        // A number is taken directly as the day count of an OLE automation date. Text must parse
        // as an ISO date.
        if (v.IsNumber()) return OleDate{v.number};
        Expect(v, Value::Kind::String, where);
        double date = 0;
        if (!ParseIsoDate(v.text, date)) Fail(v, where, InQuotes(v.text) + L" is not a date of the form 2026-12-14T13:07:43.");
        return OleDate{date};
    }
    }
    return std::wstring();
}

// Every member other than "properties" must be a fixed property, converted by its type.
// "properties" holds further named scalars, which may not reuse a fixed name.
ItemData ItemFromDescription(const Value& v, const std::wstring& where) {
    Expect(v, Value::Kind::Object, where);
    // Member names are distinct in a JSON object and further properties cannot take a member's
    // name, so the entries are collected and taken at once rather than each searched for.
    std::vector<ItemData::Entry> entries;
    bool hasClass = false;
    for (const auto& [key, value] : v.object) {
        const std::wstring at = where + L" " + InQuotes(key);
        if (key == L"properties") {
            Expect(value, Value::Kind::Object, at);
            for (const auto& [name, extra] : value.object) {
                const std::wstring pat = at + L" " + InQuotes(name);
                if (FindFixedProperty(name)) Fail(extra, pat, L"this is an item member of its own; give it outside \"properties\".");
                if (name.empty()) Fail(extra, pat, L"a property needs a name.");
                switch (extra.kind) {
                // Integers and reals stay distinct kinds, so 3 is kept as long long and 3.0 as
                // double.
                case Value::Kind::String: entries.emplace_back(name, extra.text); break;
                case Value::Kind::Integer: entries.emplace_back(name, extra.integer); break;
                case Value::Kind::Number: entries.emplace_back(name, extra.number); break;
                case Value::Kind::Bool: entries.emplace_back(name, extra.boolean); break;
                default: Fail(extra, pat, L"a property must be a text, a number, true or false.");
                }
            }
            continue;
        }
        const FixedProperty* fixed = FindFixedProperty(key);
        if (!fixed) Fail(value, where, L"unknown member " + InQuotes(key) + L" (further properties go into \"properties\").");
        entries.emplace_back(std::wstring(fixed->name), FixedValue(*fixed, value, at));
        hasClass = hasClass || fixed->name == prop::kClass;
    }
    // An item with no class member is given IPM.Note.
    if (!hasClass) entries.emplace_back(std::wstring(prop::kClass), std::wstring(L"IPM.Note"));
    ItemData data;
    if (!data.Assign(std::move(entries))) Fail(v, where, L"a member is given twice.");
    return data;
}

// Items are appended in array order with fresh ids. A StoreError from PutItem passes through as
// thrown, without the place in the description.
void AddItems(StoreContent& content, Folder& folder, const Value& owner, const std::wstring& where) {
    const Value* items = owner.Find(L"items");
    if (!items) return;
    Expect(*items, Value::Kind::Array, where + L" \"items\"");
    for (size_t i = 0; i < items->array.size(); ++i)
        content.PutItem(folder, ItemFromDescription(items->array[i], where + L" items[" + std::to_wstring(i) + L"]"));
}

void AddFolders(StoreContent& content, Folder& parent, const Value& owner, const std::wstring& where) {
    const Value* folders = owner.Find(L"folders");
    if (!folders) return;
    Expect(*folders, Value::Kind::Array, where + L" \"folders\"");
    // Folders already handled in this array. A second entry for the same folder, whether standard
    // or just added, fails here rather than in AddFolder.
    std::vector<const Folder*> described;
    for (size_t i = 0; i < folders->array.size(); ++i) {
        const Value& f = folders->array[i];
        std::wstring at = where + L" folders[" + std::to_wstring(i) + L"]";
        Expect(f, Value::Kind::Object, at);
        // "path" is allowed but not read: DescribeStore writes it, so its output reads back.
        CheckKeys(f, {L"name", L"class", L"items", L"folders", L"path"}, at);
        const std::wstring* name = OptionalText(f, L"name", at);
        // Points at the name value when it is an empty text, and at the folder object when the
        // name is absent.
        if (!name || name->empty()) Fail(name ? *f.Find(L"name") : f, at, L"a folder needs a \"name\".");
        const Value& nameValue = *f.Find(L"name");
        at += L" (" + InQuotes(*name) + L")";
        // Checked here, not left to AddFolder, so the error carries the name's line and column.
        if (std::wstring fault = NewFolderFault(parent, *name); !fault.empty()) Fail(nameValue, at, fault);
        const std::wstring* cls = OptionalText(f, L"class", at);
        // A folder that exists already can only be a standard folder at the top level: the
        // description then means that folder, and its items join it.
        Folder* folder = parent.FindChild(*name);
        for (const Folder* d : described)
            if (d == folder) Fail(nameValue, at, L"a folder of this name is described twice.");
        if (folder) {
            // An existing folder keeps its class unless the description gives one; an empty one
            // given also replaces it.
            if (cls) folder->containerClass = *cls;
        } else {
            folder = &content.AddFolder(parent, *name, cls ? *cls : std::wstring());
        }
        // Items go in before subfolders, so a folder's item ids come before those of its
        // subfolders. Recursion depth follows folder depth, which NewFolderFault bounds by
        // kMaxFolderDepth.
        described.push_back(folder);
        AddItems(content, *folder, f, at);
        AddFolders(content, *folder, f, at);
    }
}

// A date that FormatIsoDate cannot write exactly stays a plain number, which FixedValue reads back
// as the same date.
Value ValueOf(const PropertyValue& p) {
    if (const auto* s = std::get_if<std::wstring>(&p)) return Value::Str(*s);
    if (const auto* i = std::get_if<long long>(&p)) return Value::Int(*i);
    if (const auto* d = std::get_if<double>(&p)) return Value::Num(*d);
    if (const auto* b = std::get_if<bool>(&p)) return Value::Bool(*b);
    const double date = std::get<OleDate>(p).value;
    std::wstring text;
    return FormatIsoDate(date, text) ? Value::Str(text) : Value::Num(date);
}

// Fixed properties come first, in FixedProperties order. "properties" is written only when some
// other entry exists.
Value DescribeItem(const ItemData& data) {
    Value item = Value::Obj();
    for (const auto& fixed : FixedProperties())
        if (const PropertyValue* p = data.Find(fixed.name)) item.Add(std::wstring(fixed.name), ValueOf(*p));
    Value extra = Value::Obj();
    for (const auto& [name, value] : data.Entries())
        if (!FindFixedProperty(name)) extra.Add(name, ValueOf(value));
    if (!extra.object.empty()) item.Add(L"properties", std::move(extra));
    return item;
}

void DescribeContents(const StoreFile& store, const Folder& folder, Value& out) {
    Value items = Value::Arr();
    for (const auto& item : folder.items) items.array.push_back(DescribeItem(item.data));
    out.Add(L"items", std::move(items));
    Value folders = Value::Arr();
    for (const auto& sub : folder.subfolders) {
        Value f = Value::Obj();
        f.Add(L"name", Value::Str(sub->name));
        // "class" is written even when empty.
        f.Add(L"class", Value::Str(sub->containerClass));
        f.Add(L"path", Value::Str(store.PathOf(*sub)));
        DescribeContents(store, *sub, f);
        folders.array.push_back(std::move(f));
    }
    out.Add(L"folders", std::move(folders));
}

}  // namespace

StoreContent ContentFromDescription(const json::Value& d, const std::wstring& defaultName) {
    const std::wstring where = L"the top";
    Expect(d, Value::Kind::Object, where);
    // "path" and "hasPassword" are accepted but not read: DescribeStore writes them, so its output
    // can be read back.
    CheckKeys(d, {L"displayName", L"password", L"folders", L"items", L"path", L"hasPassword"}, where);
    StoreContent content;
    const std::wstring* name = OptionalText(d, L"displayName", where);
    // An absent displayName falls back to defaultName, while an empty one given stays empty.
    content.displayName = name ? *name : defaultName;
    // The standard folders come first, so top-level folders of those names in the description join
    // them instead of failing as duplicates.
    content.AddStandardFolders();
    AddItems(content, content.Top(), d, where);
    AddFolders(content, content.Top(), d, where);
    // An empty password means none. The hash is made after the tree, so a wrong tree fails before
    // the PBKDF2 work.
    if (const std::wstring* password = OptionalText(d, L"password", where); password && !password->empty()) {
        try {
            content.password = HashPassword(*password);
        } catch (const StoreError& e) {
            // HashPassword's unpaired-surrogate error is raised again with the place of the
            // password member.
            Fail(*d.Find(L"password"), where + L" \"password\"", e.message());
        }
    }
    return content;
}

json::Value DescribeStore(const StoreFile& store) {
    Value out = Value::Obj();
    out.Add(L"displayName", Value::Str(store.DisplayName()));
    // Only whether a password is set is written, never the salt or hash, so reading this
    // description back gives a store with no password.
    out.Add(L"hasPassword", Value::Bool(store.Content().password.IsSet()));
    out.Add(L"path", Value::Str(store.PathOf(store.Content().Top())));
    DescribeContents(store, store.Content().Top(), out);
    return out;
}

bool ParseIsoDate(const std::wstring& text, double& date) {
    SYSTEMTIME st{};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    // %n counts the characters consumed, and it must equal the length, so trailing text such as a
    // zone suffix fails. The full form is tried first, then the date alone with the time at
    // midnight.
    if (std::swscanf(text.c_str(), L"%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) == 6 &&
        used == static_cast<int>(text.size())) {
    } else if (std::swscanf(text.c_str(), L"%4d-%2d-%2d%n", &y, &mo, &d, &used) == 3 && used == static_cast<int>(text.size())) {
        h = mi = s = 0;
    } else {
        return false;
    }
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    // %4d reads at most four characters, so with this test the accepted years run from 100 to
    // 9999.
    if (y < 100 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
    if (!SystemTimeToVariantTime(&st, &date)) return false;
    // The conversion rolls an impossible day (30 February) over into the next month; refuse it.
    SYSTEMTIME back{};
    return VariantTimeToSystemTime(date, &back) && back.wMonth == st.wMonth && back.wDay == st.wDay;
}

// Writes whole seconds with no zone, the form ParseIsoDate reads.
bool FormatIsoDate(double date, std::wstring& text) {
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st)) return false;
    double back = 0;
    // Only a date that the text gives back exactly is written as text; any other stays a number.
    if (!SystemTimeToVariantTime(&st, &back) || back != date) return false;
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%04u-%02u-%02uT%02u:%02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    text = buf;
    return true;
}

}  // namespace mailstore
