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
    // Where a parsed value starts (line and byte column, from 1), so that a reader of the document
    // can say where a value it refuses stands; 0 for a value made in code.
    size_t line = 0;
    size_t column = 0;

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

// Thrown for malformed input, with the line and column of the fault in the message; a byte that is
// not printable ASCII is shown by its hex value, so the message is always plain text.
class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses UTF-8 text (a leading byte-order mark is skipped). A whole number (no fraction or
// exponent) must fit in 64 bits, and no number may start with a 0 followed by digits.
Value Parse(std::string_view utf8);

// Writes the value as indented UTF-8 text, ending with a line break.
std::string Write(const Value& value);

// The text in quotes as the writer writes it (control characters and lone surrogates as \u
// escapes), for messages that name a text of the document.
std::string Quoted(const std::wstring& text);

// Type names for messages ("a text", "a number", ...).
const char* KindName(Value::Kind kind);

}  // namespace mailstore::json
