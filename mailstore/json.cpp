/*
 * Reads JSON text into Value trees and writes them back as indented UTF-8. Parser moves one cursor
 * through a string_view and tracks the current line and where it starts, so each Fail can name a
 * line, a byte column and, for a byte that is not printable, its hex value. Nested values recurse
 * through ParseValue with a depth count. Text between escapes is decoded run by run with FromUtf8,
 * and WriteString encodes runs with ToUtf8. Numbers with and without a fraction or exponent stay
 * distinct kinds in both directions.
 */
#include "mailstore/json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "mailstore/text_convert.h"

namespace mailstore::json {

Value Value::Bool(bool b) { Value v; v.kind = Kind::Bool; v.boolean = b; return v; }
// Int also fills number, so code that accepts either numeric kind through IsNumber can read number
// alone; Int(7) holds integer 7 and number 7.0.
Value Value::Int(long long i) { Value v; v.kind = Kind::Integer; v.integer = i; v.number = static_cast<double>(i); return v; }
Value Value::Num(double d) { Value v; v.kind = Kind::Number; v.number = d; return v; }
Value Value::Str(std::wstring s) { Value v; v.kind = Kind::String; v.text = std::move(s); return v; }
Value Value::Arr() { Value v; v.kind = Kind::Array; return v; }
Value Value::Obj() { Value v; v.kind = Kind::Object; return v; }

// A linear search in member order that returns the first match, so if an object built with Add
// holds a name twice, the earlier member wins.
const Value* Value::Find(std::wstring_view name) const {
    for (const auto& [key, value] : object)
        if (key == name) return &value;
    return nullptr;
}

Value& Value::Add(std::wstring name, Value value) {
    // No check for an existing name is made here; the parser refuses repeats before calling Add.
    // The returned reference can be invalidated by a later Add on the same object, since
    // emplace_back may move the members.
    object.emplace_back(std::move(name), std::move(value));
    return object.back().second;
}

const char* KindName(Value::Kind kind) {
    switch (kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return "true or false";
    case Value::Kind::Integer: return "a whole number";
    case Value::Kind::Number: return "a number";
    case Value::Kind::String: return "a text";
    case Value::Kind::Array: return "a list";
    case Value::Kind::Object: return "an object";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}

namespace {

// Deep enough for a store description of the deepest folder tree (each folder level takes two:
// the folder and its list), shallow enough for this recursive reader on a default thread stack.
constexpr int kMaxDepth = 600;
// Objects with more members than this find a repeated name through a set, not a search.
constexpr size_t kFewMembers = 16;

// Space through tilde; every other byte, including each byte of a multibyte UTF-8 sequence, is
// shown in messages by its hex value.
bool Printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

std::string Hex(unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(c));
    return buf;
}

// Where the first byte of the text that is not part of a valid UTF-8 sequence stands. Each
// sequence is as long as its first byte says; the system decides whether it is valid.
size_t FirstNonUtf8(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        // The length comes from the lead byte and is clamped to what remains. For "ab\xC3", at 2
        // the lead 0xC3 gives 2, clamped to 1, and that one-byte piece is handed to FromUtf8; if
        // it throws, 2 is returned.
        const size_t length = std::min<size_t>(c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2, text.size() - at);
        try {
            FromUtf8(text.substr(at, length));
        } catch (const std::runtime_error&) {
            return at;
        }
        at += length;
    }
    return text.size();
}

class Parser {
public:
    explicit Parser(std::string_view in) : in_(in) {
        // A UTF-8 byte-order mark is stepped over, so parsing starts after it.
        if (in_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        // Said at once, since such a text fails on its very first byte anyway.
        if (in_.substr(0, 2) == "\xFF\xFE" || in_.substr(0, 2) == "\xFE\xFF")
            Fail("the text starts with a UTF-16 byte-order mark (" + Hex(in_[0]) + " " + Hex(in_[1]) + "); it must be UTF-8");
    }

    Value Document() {
        // The top value is read at depth 0; after it only whitespace may remain, so "{} x" fails
        // at the x.
        Value v = ParseValue(0);
        SkipSpace();
        if (pos_ != in_.size()) Fail("unexpected text after the end of the document" + Odd());
        return v;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        // The message carries the line and column of pos_, so callers move pos_ onto the byte to
        // blame before calling.
        throw ParseError("JSON error at line " + std::to_string(line_) + ", column " + std::to_string(Column()) + ": " + what);
    }

    // Texts hold no line break of their own, so lines end only in the space between values.
    size_t Column() const { return pos_ - lineStart_ + 1; }

    // The byte at the fault for a message: shown only when it is not printable ASCII, by its hex value.
    std::string Odd() const {
        if (pos_ >= in_.size() || Printable(static_cast<unsigned char>(in_[pos_]))) return {};
        return " (byte " + Hex(static_cast<unsigned char>(in_[pos_])) + ")";
    }

    void SkipSpace() {
        // Only JSON's four whitespace bytes are skipped. A line is counted at each '\n', so CRLF
        // counts once and a lone '\r' not at all.
        while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\t' || in_[pos_] == '\n' || in_[pos_] == '\r')) {
            if (in_[pos_] == '\n') { ++line_; lineStart_ = pos_ + 1; }
            ++pos_;
        }
    }

    bool Literal(std::string_view word) {
        // A prefix match only: "nullx" consumes null, and the x then fails as unexpected text or
        // as a missing separator.
        if (in_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    Value ParseValue(int depth) {
        // Depth grows by one for each member of an object or list, so a value 601 levels below the
        // top fails.
        if (depth > kMaxDepth) Fail("nesting is too deep");
        SkipSpace();
        // The position is taken after the space is skipped, so it names the value's first byte.
        const size_t line = line_, column = Column();
        Value v = ParseBareValue(depth);
        v.line = line;
        v.column = column;
        return v;
    }

    Value ParseBareValue(int depth) {
        if (pos_ >= in_.size()) Fail("unexpected end of the document");
        const char c = in_[pos_];
        if (c == '{') return ParseObject(depth);
        if (c == '[') return ParseArray(depth);
        if (c == '"') return Value::Str(ParseString());
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber();
        if (Literal("true")) return Value::Bool(true);
        if (Literal("false")) return Value::Bool(false);
        // A default-constructed Value is Null.
        if (Literal("null")) return Value{};
        // No value starts here; Fail never returns, so nothing follows it.
        if (!Printable(static_cast<unsigned char>(c))) Fail("unexpected byte " + Hex(static_cast<unsigned char>(c)));
        Fail(std::string("unexpected character '") + c + "'");
    }

    Value ParseObject(int depth) {
        Value v = Value::Obj();
        ++pos_;
        SkipSpace();
        if (pos_ < in_.size() && in_[pos_] == '}') { ++pos_; return v; }
        // Filled only once the object reaches kFewMembers members; smaller objects are searched
        // with Find.
        std::unordered_set<std::wstring> names;
        for (;;) {
            SkipSpace();
            if (pos_ >= in_.size() || in_[pos_] != '"') Fail("expected a member name in quotes" + Odd());
            std::wstring name = ParseString();
            // When exactly 16 members are held, their names are copied into the set once. From
            // then on, each new name is checked by inserting it. For example, the 17th name fills
            // the set with the first 16 and is then inserted.
            if (v.object.size() == kFewMembers)
                for (const auto& member : v.object) names.insert(member.first);
            // A successful insertion keeps the set in step with the object for later members.
            const bool repeated = v.object.size() < kFewMembers ? v.Find(name) != nullptr : !names.insert(name).second;
            if (repeated) Fail("the member " + Quoted(name) + " is given twice");
            SkipSpace();
            if (pos_ >= in_.size() || in_[pos_] != ':') Fail("expected ':' after a member name" + Odd());
            ++pos_;
            // The name is moved only after the checks, since Find and the set both read it.
            v.Add(std::move(name), ParseValue(depth + 1));
            SkipSpace();
            // A comma followed by '}' fails at the next turn's check for a quoted name, so a
            // trailing comma is refused.
            if (pos_ < in_.size() && in_[pos_] == ',') { ++pos_; continue; }
            if (pos_ < in_.size() && in_[pos_] == '}') { ++pos_; return v; }
            Fail("expected ',' or '}' in an object" + Odd());
        }
    }

    Value ParseArray(int depth) {
        Value v = Value::Arr();
        ++pos_;
        SkipSpace();
        if (pos_ < in_.size() && in_[pos_] == ']') { ++pos_; return v; }
        for (;;) {
            v.array.push_back(ParseValue(depth + 1));
            SkipSpace();
            // A comma followed by ']' reaches ParseBareValue, which fails with "unexpected
            // character ']'".
            if (pos_ < in_.size() && in_[pos_] == ',') { ++pos_; continue; }
            if (pos_ < in_.size() && in_[pos_] == ']') { ++pos_; return v; }
            Fail("expected ',' or ']' in a list" + Odd());
        }
    }

    unsigned Hex4() {
        // All four digits must be present before any is read.
        if (pos_ + 4 > in_.size()) Fail("incomplete \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = in_[pos_++];
            value <<= 4;
            if (c >= '0' && c <= '9') value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') value |= unsigned(c - 'A' + 10);
            else { --pos_; Fail("bad hexadecimal digit in a \\u escape" + Odd()); }
        }
        return value;
    }

    std::wstring ParseString() {
        ++pos_;  // opening quote
        std::wstring out;
        // Marks the start of the unescaped bytes, which are decoded together by flushRun.
        size_t runStart = pos_;
        auto flushRun = [&] {
            if (pos_ > runStart) {
                try {
                    out += FromUtf8(in_.substr(runStart, pos_ - runStart));
                } catch (const std::runtime_error&) {
                    // Moves pos_ to the first offending byte in the run, so the message's column
                    // and Odd name it.
                    pos_ = runStart + FirstNonUtf8(in_.substr(runStart, pos_ - runStart));
                    Fail("a text holds bytes that are not UTF-8" + Odd());
                }
            }
        };
        for (;;) {
            if (pos_ >= in_.size()) Fail("a text is not closed with '\"'");
            unsigned char c = static_cast<unsigned char>(in_[pos_]);
            // The last run is flushed before the closing quote is passed.
            if (c == '"') { flushRun(); ++pos_; return out; }
            // Raw bytes below 0x20 are refused, tab included; they must be written as escapes.
            if (c < 0x20) Fail("control character " + Hex(c) + " inside a text");
            if (c != '\\') { ++pos_; continue; }
            flushRun();
            ++pos_;
            if (pos_ >= in_.size()) Fail("incomplete escape");
            char e = in_[pos_++];
            switch (e) {
            case '"': out += L'"'; break;
            case '\\': out += L'\\'; break;
            case '/': out += L'/'; break;
            case 'b': out += L'\b'; break;
            case 'f': out += L'\f'; break;
            case 'n': out += L'\n'; break;
            case 'r': out += L'\r'; break;
            case 't': out += L'\t'; break;
            // Appends one wchar_t holding the four-digit value. A pair written as two escapes is
            // appended as two units in turn, and a lone surrogate is kept as it is.
            case 'u': out += static_cast<wchar_t>(Hex4()); break;
            default:
                // Steps back onto the escape character so the message's column points at it.
                --pos_;
                if (!Printable(static_cast<unsigned char>(e))) Fail("a backslash is followed by the byte " + Hex(static_cast<unsigned char>(e)));
                Fail(std::string("unknown escape '\\") + e + "'");
            }
            runStart = pos_;
        }
    }

    Value ParseNumber() {
        size_t start = pos_;
        bool integral = true;
        if (in_[pos_] == '-') ++pos_;
        auto digits = [&] {
            size_t s = pos_;
            while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') ++pos_;
            if (pos_ == s) Fail("malformed number" + Odd());
        };
        // Checked after the minus sign, so "-012" fails as well; "0" and "0.5" pass.
        if (pos_ + 1 < in_.size() && in_[pos_] == '0' && in_[pos_ + 1] >= '0' && in_[pos_ + 1] <= '9')
            Fail("a number may not start with a 0 followed by more digits");
        digits();
        if (pos_ < in_.size() && in_[pos_] == '.') { integral = false; ++pos_; digits(); }
        if (pos_ < in_.size() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
            integral = false;
            ++pos_;
            if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) ++pos_;
            digits();
        }
        // "12" becomes an Integer; "12.0" and "1e2" become a Number.
        std::string text(in_.substr(start, pos_ - start));
        // Numbers longer than 40 characters are cut to 40 plus "..." in messages.
        const std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
        if (integral) {
            // A whole number is never taken as a rounded real: every member that holds one fits in 64 bits.
            errno = 0;
            const long long i = std::strtoll(text.c_str(), nullptr, 10);
            // pos_ is reset so the message names the number's first byte. 9223372036854775808, one
            // more than the largest long long, ends here.
            if (errno == ERANGE) { pos_ = start; Fail("the whole number " + shown + " does not fit in 64 bits"); }
            return Value::Int(i);
        }
        // A number too large for a double would be read as infinite, which no store holds or shows.
        const double d = std::strtod(text.c_str(), nullptr);
        // strtod gives infinity on overflow, for example for "1e400".
        if (!std::isfinite(d)) { pos_ = start; Fail("the number " + shown + " is too large"); }
        return Value::Num(d);
    }

    std::string_view in_;
    size_t pos_ = 0;
    size_t line_ = 1;
    size_t lineStart_ = 0;
};

void WriteString(std::string& out, const std::wstring& text) {
    out += '"';
    std::wstring plain;
    // plain gathers unescaped units, which are converted with one ToUtf8 call per run.
    auto flush = [&] { out += ToUtf8(plain); plain.clear(); };
    for (wchar_t c : text) {
        const char* esc = nullptr;
        switch (c) {
        case L'"': esc = "\\\""; break;
        case L'\\': esc = "\\\\"; break;
        case L'\n': esc = "\\n"; break;
        case L'\r': esc = "\\r"; break;
        case L'\t': esc = "\\t"; break;
        default: break;
        }
        // Control characters and surrogates are written as escapes, so that even a lone surrogate
        // leaves valid UTF-8 that reads back to the same units.
        bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (esc) {
            flush();
            out += esc;
        } else if (c < 0x20 || surrogate) {
            flush();
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        } else {
            plain += c;
        }
    }
    flush();
    out += '"';
}

void WriteValue(std::string& out, const Value& v, int indent) {
    // Starts a new line indented by two spaces per level.
    auto newline = [&](int level) {
        out += '\n';
        out.append(static_cast<size_t>(level) * 2, ' ');
    };
    switch (v.kind) {
    case Value::Kind::Null: out += "null"; break;
    case Value::Kind::Bool: out += v.boolean ? "true" : "false"; break;
    case Value::Kind::Integer: out += std::to_string(v.integer); break;
    case Value::Kind::Number: {
        // JSON has no literal for infinity or NaN, so such a number is written as null and reads
        // back as a Null value.
        if (!std::isfinite(v.number)) { out += "null"; break; }
        char buf[40];
        // 17 significant digits let any double read back to the same value.
        std::snprintf(buf, sizeof buf, "%.17g", v.number);
        std::string s = buf;
        // Keeps the value a Number when it is read back: 3.0 prints as "3", which would parse as
        // an Integer, so it becomes "3.0". Output such as "1e+20" already holds an 'e'.
        if (s.find_first_of(".eE") == std::string::npos) s += ".0";
        out += s;
        break;
    }
    case Value::Kind::String: WriteString(out, v.text); break;
    case Value::Kind::Array:
        if (v.array.empty()) { out += "[]"; break; }
        out += '[';
        for (size_t i = 0; i < v.array.size(); ++i) {
            // The comma goes before each element after the first, so it ends the previous
            // element's line.
            if (i) out += ',';
            newline(indent + 1);
            WriteValue(out, v.array[i], indent + 1);
        }
        newline(indent);
        out += ']';
        break;
    case Value::Kind::Object:
        if (v.object.empty()) { out += "{}"; break; }
        out += '{';
        for (size_t i = 0; i < v.object.size(); ++i) {
            if (i) out += ',';
            newline(indent + 1);
            WriteString(out, v.object[i].first);
            out += ": ";
            WriteValue(out, v.object[i].second, indent + 1);
        }
        newline(indent);
        out += '}';
        break;
    }
}

}  // namespace

// Each call uses a fresh Parser, and the whole input must be one document.
Value Parse(std::string_view utf8) { return Parser(utf8).Document(); }

std::string Quoted(const std::wstring& text) {
    std::string out;
    WriteString(out, text);
    return out;
}

std::string Write(const Value& value) {
    std::string out;
    WriteValue(out, value, 0);
    // The top value is followed by a single line break.
    out += '\n';
    return out;
}

}  // namespace mailstore::json
