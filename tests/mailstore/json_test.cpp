// The tool's JSON reader and writer: texts survive a round trip; malformed input names its place.
#include <gtest/gtest.h>

#include "mailstore/json.h"

namespace json = mailstore::json;

namespace {

TEST(MailstoreJson, TextsSurviveARoundTrip) {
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
    json::Value v = json::Parse(R"([7, -2147483649, 1.5, 1e3, 92233720368547758070])");
    EXPECT_EQ(v.array[0].kind, json::Value::Kind::Integer);
    EXPECT_EQ(v.array[1].integer, -2147483649LL);
    EXPECT_EQ(v.array[2].kind, json::Value::Kind::Number);
    EXPECT_EQ(v.array[3].number, 1000.0);
    EXPECT_EQ(v.array[4].kind, json::Value::Kind::Number) << "too large for a whole number";
    EXPECT_EQ(json::Parse(json::Write(json::Value::Num(2.0))).kind, json::Value::Kind::Number);
}

TEST(MailstoreJson, MalformedInputIsRefusedWithItsPlace) {
    struct Case {
        const char* text;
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
    };
    for (const auto& c : cases) {
        try {
            json::Parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const json::ParseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << " -> " << e.what();
        }
    }
}

}  // namespace
