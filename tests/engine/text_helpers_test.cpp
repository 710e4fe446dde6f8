// The engine's text helpers: the MD5 text, the time stamp, the key date, the root-path replacement.
#include <gtest/gtest.h>

#include "engine/folder_paths.h"
#include "engine/item_key.h"
#include "engine/md5.h"
#include "engine/recording_host.h"
#include "engine/time_stamp.h"

namespace {

TEST(Md5HexUpper, KnownDigestsOfAsciiAndUtf8Texts) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", L"D41D8CD98F00B204E9800998ECF8427E"},
        {L"abc", L"900150983CD24FB0D6963F7D28E17F72"},
        {L"message digest", L"F96B697D7CB7938D525A2F31AAF161D0"},
        // Longer than one block, so the padding spills into a second one.
        {L"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         L"57EDF4A22BE3C955AC49DA2E2107B67A"},
        {L"\u00E9", L"66DDCD97CFDEABB2F6FB8A999B4BC76F"},
        {L"\u0141", L"892E100E17E1B1C24BC48B3EE1AAABE0"},
        {L"\u4E2D\u6587", L"A7BAC2239FCDCB3A067903D8077C4A07"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(Md5HexUpper(text), digest);
}

TEST(Md5HexUpper, DistinctKeysThatShareLowBytesOrHoldZeroBytesStayDistinct) {
    // Narrowed to low bytes these would all collide, or hash as the empty text.
    EXPECT_NE(Md5HexUpper(L"A"), Md5HexUpper(L"\u0141"));
    EXPECT_NE(Md5HexUpper(L"\u0100x"), Md5HexUpper(L""));
    EXPECT_NE(Md5HexUpper(L"\u4E00"), Md5HexUpper(L"\u0100"));
    EXPECT_NE(Md5HexUpper(L"ab\u0100c"), Md5HexUpper(L"ab"));
    EXPECT_NE(Md5HexUpper(std::wstring(L"a\0b", 3)), Md5HexUpper(L"a"));
    // Unpaired surrogates have no UTF-8 form; they still differ from each other and from U+FFFD.
    EXPECT_NE(Md5HexUpper(L"\xD800"), Md5HexUpper(L"\xD801"));
    EXPECT_NE(Md5HexUpper(L"\xD800"), Md5HexUpper(L"\uFFFD"));
}

TEST(TimeStamp, FormatsTwelveHourEnglishStampOrNothing) {
    const std::tm afternoon = TestAfternoon();
    EXPECT_EQ(FormatTimeStamp(&afternoon), L"(Dec-14-2026_01-07-43-PM)");
    std::tm morning = afternoon;
    morning.tm_mon = 0;
    morning.tm_mday = 2;
    morning.tm_hour = 0;
    EXPECT_EQ(FormatTimeStamp(&morning), L"(Jan-02-2026_12-07-43-AM)");
    EXPECT_EQ(FormatTimeStamp(nullptr), L"");
}

TEST(KeyDateText, CalendarDayInEnglishOrInvalid) {
    EXPECT_EQ(KeyDateText(0.0), L"Saturday, December 30, 1899");
    EXPECT_EQ(KeyDateText(46370.5467), L"Monday, December 14, 2026") << "the time of day is not part of it";
    EXPECT_EQ(KeyDateText(46370.0), KeyDateText(46370.99));
    EXPECT_EQ(KeyDateText(3e6), L"Invalid DateTime") << "beyond 31 December 9999";
    EXPECT_EQ(KeyDateText(-700000.0), L"Invalid DateTime") << "before 1 January 100";
}

TEST(ReplaceRootPath, ReplacesEveryOccurrenceOfTheSourceRoot) {
    struct Case {
        const wchar_t* path;
        const wchar_t* root;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"\\\\Src\\Inbox", L"\\\\Src", L"\\\\Dest\\Inbox"},
        {L"\\\\Src\\Inbox\\\\Src", L"\\\\Src", L"\\\\Dest\\Inbox\\\\Dest"},  // twice: both replaced
        {L"\\\\Other\\Inbox", L"\\\\Src", L"\\\\Other\\Inbox"},              // not contained: unchanged
        {L"\\\\src\\Inbox", L"\\\\Src", L"\\\\src\\Inbox"},                  // case-sensitive
        {L"\\\\Src\\Inbox", L"", L"\\\\Src\\Inbox"},                         // empty root: unchanged
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceRootPath(c.path, c.root, L"\\\\Dest"), c.expected) << c.path;
    // A new root that contains the source root is not replaced again.
    EXPECT_EQ(ReplaceRootPath(L"\\\\S\\A", L"\\\\S", L"\\\\S\\\\S"), L"\\\\S\\\\S\\A");
}

}  // namespace
