// The tool's JSON reader and writer: texts survive a round trip; malformed input names its place.
#include <gtest/gtest.h>

#include "mailstore/json.h"

namespace json = mailstore::json;
using namespace std::string_view_literals;

namespace {

// Each text is put in an object under the key "t", written out and parsed back, and must come back
// the same. The set covers the empty text, every character the writer must escape, characters
// beyond the basic plane, an inner zero and a lone high surrogate.
TEST(MailstoreJson, TextsSurviveARoundTrip) {
    // The count of 10 keeps the inner zero; built from the literal alone, the text would stop
    // before it.
    const std::wstring texts[] = {L"", L"plain", L"quote \" backslash \\ slash /", L"line\nbreak\ttab\r", L"\u00e9\u4e2d\U0001F600",
                                  std::wstring(L"inner\0zero", 10), std::wstring(1, wchar_t(0xD800)) /* lone surrogate */};
    for (const auto& t : texts) {
        json::Value v = json::Value::Obj();
        v.Add(L"t", json::Value::Str(t));
        json::Value back = json::Parse(json::Write(v));
        EXPECT_EQ(back.Find(L"t")->text, t);
    }
}

TEST(MailstoreJson, NumbersKeepTheirKind) {
    // One value of each edge: -2147483649 lies just below the 32-bit range, the two 64-bit limits
    // are exact, and -0 stays whole while 1e3 and 0e2 become reals because of their exponent.
    json::Value v = json::Parse(R"([7, -2147483649, 1.5, 1e3, 9223372036854775807, -9223372036854775808, 0, -0, 0.5, 0e2])");
    EXPECT_EQ(v.array[0].kind, json::Value::Kind::Integer);
    // An Integer holds values beyond 32 bits without loss.
    EXPECT_EQ(v.array[1].integer, -2147483649LL);
    EXPECT_EQ(v.array[2].kind, json::Value::Kind::Number);
    EXPECT_EQ(v.array[3].number, 1000.0);
    EXPECT_EQ(v.array[4].integer, INT64_MAX) << "the largest whole number is held exactly";
    EXPECT_EQ(v.array[5].integer, INT64_MIN);
    // The element at index 7 is the text -0, which has no fraction or exponent, so it stays an
    // Integer.
    EXPECT_EQ(v.array[7].kind, json::Value::Kind::Integer);
    EXPECT_EQ(v.array[8].number, 0.5);
    EXPECT_EQ(v.array[9].kind, json::Value::Kind::Number);
    // A real that holds a whole value, 2.0 here, must be written so that reading it back gives a
    // Number again, not an Integer.
    EXPECT_EQ(json::Parse(json::Write(json::Value::Num(2.0))).kind, json::Value::Kind::Number);
}

// Each message is a fragment of the expected error, so some cases check only the place, others
// only the wording.
TEST(MailstoreJson, MalformedInputIsRefusedWithItsPlace) {
    struct Case {
        std::string_view text;
        const char* message;
    } cases[] = {
        {"", "line 1, column 1: unexpected end"},
        {"{\"a\": 1,}", "expected a member name"},
        {"{\"a\": 1, \"a\": 2}", "given twice"},
        {"[1 2]", "expected ',' or ']'"},
        {"\"open", "not closed"},
        {"\"bad \\q\"", "unknown escape"},
        {"{}\n  x", "line 2, column 3: unexpected text"},
        {"\"\xC3\x28\"", "not UTF-8"},
        {"tru", "unexpected character"},
        // Numbers: no leading zeros, and a whole number is never rounded into a real.
        {"007", "line 1, column 1: a number may not start with a 0 followed by more digits"},
        {"[1, -01]", "line 1, column 6: a number may not start with a 0"},
        {"00.5", "may not start with a 0"},
        {"[0, 123456789012345678901234567890]", "line 1, column 5: the whole number 123456789012345678901234567890 does not fit in 64 bits"},
        {"9223372036854775808", "does not fit in 64 bits"},
        {"-9223372036854775809", "does not fit in 64 bits"},
        {"[1e999]", "line 1, column 2: the number 1e999 is too large"},
        // A byte that is not printable ASCII is shown by its hex value, never as itself.
        {"{\"displayName\": \xC3\xA9}", "line 1, column 17: unexpected byte 0xC3"},
        {"\xFF\xFE{\0\"\0"sv, "line 1, column 1: the text starts with a UTF-16 byte-order mark (0xFF 0xFE); it must be UTF-8"},
        {"{\0\"\0a\0\"\0"sv, "line 1, column 2: expected a member name in quotes (byte 0x00)"},
        {"{\"a\": \0}"sv, "line 1, column 7: unexpected byte 0x00"},
        {"\"a\0b\""sv, "line 1, column 3: control character 0x00 inside a text"},
        {"[1]\n\0"sv, "line 2, column 1: unexpected text after the end of the document (byte 0x00)"},
        {"[1 \x80]", "line 1, column 4: expected ',' or ']' in a list (byte 0x80)"},
        {"\"ok \xC3\xA9 \xE4\xB8 x\"", "line 1, column 8: a text holds bytes that are not UTF-8 (byte 0xE4)"},
        {"\"\\\xC3\xA9\"", "line 1, column 3: a backslash is followed by the byte 0xC3"},
        {"{\"a\\u0000b\": 1, \"a\\u0000b\": 2}", "the member \"a\\u0000b\" is given twice"},
    };
    // Every case must throw ParseError; a parse that returns counts as a failure.
    for (const auto& c : cases) {
        try {
            json::Parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const json::ParseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << " -> " << e.what();
            // Every character of the message must be printable ASCII (0x20 to 0x7E), so a raw byte
            // from the input such as 0xC3 or 0x00 can appear only as its hex value.
            for (char ch : std::string(e.what())) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "a plain message: " << e.what();
        }
    }
}

}  // namespace
