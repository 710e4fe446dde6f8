// A small JSON reader and writer for the tool's store descriptions and dumps.
// Objects keep their members in document order, so a dump reads in the order the store holds.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mailstore::json {

struct Value;
using Array = std::vector<Value>;
using Member = std::pair<std::wstring, Value>;
using Object = std::vector<Member>;

struct Value {
    enum class Kind { Null, Bool, Integer, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    long long integer = 0;  // Kind::Integer: a number written without fraction or exponent
    double number = 0;      // Kind::Number, and Kind::Integer as a double
    std::wstring text;
    json::Array array;
    json::Object object;

    static Value Bool(bool b);
    static Value Int(long long i);
    static Value Num(double d);
    static Value Str(std::wstring s);
    static Value Arr();
    static Value Obj();

    // Object helpers: Find gives null when the member is absent; Add appends.
    const Value* Find(std::wstring_view name) const;
    Value& Add(std::wstring name, Value value);
    bool IsNumber() const { return kind == Kind::Integer || kind == Kind::Number; }
};

// Thrown for malformed input, with the line and column of the fault in the message.
class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses UTF-8 text (a leading byte-order mark is skipped).
Value Parse(std::string_view utf8);

// Writes the value as indented UTF-8 text, ending with a line break.
std::string Write(const Value& value);

// Type names for messages ("a text", "a number", ...).
const char* KindName(Value::Kind kind);

}  // namespace mailstore::json
