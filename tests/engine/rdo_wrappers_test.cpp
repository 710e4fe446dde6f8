// The wrapper pattern over every wrapper: the empty object makes no call, one failure is retried,
// two give the empty result; the two key texts raise; and the arguments each wrapper passes.
#include <gtest/gtest.h>

#include <functional>

#include "engine/fake_dispatch.h"
#include "engine/rdo_wrappers.h"
#include "frame/dispatch_variant.h"

namespace {

// The kind of result a wrapper returns. None marks wrappers whose result the tests do not check.
enum class Result { Text, Object, Long, Bool, None };

// One row per wrapper: the name used for the test instance, and the member id and invocation kind
// the fake must receive.
struct WrapperCase {
    const char* name;
    DISPID id;
    WORD kind;
    Result result;
    // Calls the wrapper; returns whether its result was non-empty.
    std::function<bool(const CDispatchDriver&)> call;
};

// Shared for the whole program, so the pointers from one() and missing() stay valid in every case.
const CDispatchVariant kOne = CDispatchVariant::I4(1);
const CDispatchVariant kMissing = CDispatchVariant::Missing();
const VARIANT* one() { return kOne.Ptr(); }
const VARIANT* missing() { return kMissing.Ptr(); }

// A result counts as present when it is non-empty text, a non-empty object or a nonzero number.
// Flags are turned into long for the last check.
bool Got(const std::wstring& text) { return !text.empty(); }
bool Got(const CDispatchDriver& object) { return !object.IsEmpty(); }
bool Got(long value) { return value != 0; }

// Built once, as a static. Several wrappers share an id, for example 0x38 for the flag A getter
// and every flag A setter. They differ only in kind, which is why each case checks the kind too.
const std::vector<WrapperCase>& Wrappers() {
    static const std::vector<WrapperCase> cases = {
        {"SessionVersionText", 0x6002001D, DISPATCH_PROPERTYGET, Result::Text, [](auto& d) { return Got(SessionVersionText(d)); }},
        {"SessionProfileList", 0x60020018, DISPATCH_PROPERTYGET, Result::Object, [](auto& d) { return Got(SessionProfileList(d)); }},
        {"SessionOpenPstStore", 0x6002001F, DISPATCH_METHOD, Result::Object,
         [](auto& d) { return Got(SessionOpenPstStore(d, L"p", missing(), missing(), missing(), missing())); }},
        {"SessionOpenProfile", 4, DISPATCH_METHOD, Result::None,
         [](auto& d) { SessionOpenProfile(d, missing(), missing(), missing(), missing(), missing(), missing()); return true; }},
        {"SessionEnd", 0x12, DISPATCH_METHOD, Result::None, [](auto& d) { SessionEnd(d); return true; }},
        {"SessionStoreList", 6, DISPATCH_PROPERTYGET, Result::Object, [](auto& d) { return Got(SessionStoreList(d)); }},
        {"SessionFolderByPath", 0x60020016, DISPATCH_METHOD, Result::Object, [](auto& d) { return Got(SessionFolderByPath(d, L"\\\\S")); }},
        {"ProfileListDefaultName", 0x60020004, DISPATCH_PROPERTYGET, Result::Text, [](auto& d) { return Got(ProfileListDefaultName(d)); }},
        {"StoreListPrimary", 4, DISPATCH_PROPERTYGET, Result::Object, [](auto& d) { return Got(StoreListPrimary(d)); }},
        {"StoreListAttachPst", 5, DISPATCH_METHOD, Result::Object, [](auto& d) { return Got(StoreListAttachPst(d, L"p", one(), missing())); }},
        {"StoreListAttachPstWithPassword", 0x6002000E, DISPATCH_METHOD, Result::Object,
         [](auto& d) { return Got(StoreListAttachPstWithPassword(d, L"p", one(), missing(), missing(), missing(), one())); }},
        {"StoreTopFolder", 0x68, DISPATCH_PROPERTYGET, Result::Object, [](auto& d) { return Got(StoreTopFolder(d)); }},
        {"StoreNoArgMethod", 0x60040001, DISPATCH_METHOD, Result::None, [](auto& d) { StoreNoArgMethod(d); return true; }},
        {"FolderPathText", 0x60040001, DISPATCH_PROPERTYGET, Result::Text, [](auto& d) { return Got(FolderPathText(d)); }},
        {"ObjectDefaultText", 0, DISPATCH_PROPERTYGET, Result::Text, [](auto& d) { return Got(ObjectDefaultText(d)); }},
        {"FolderItemClass", 7, DISPATCH_PROPERTYGET, Result::Text, [](auto& d) { return Got(FolderItemClass(d)); }},
        {"FolderSubfolderList", 0x12, DISPATCH_PROPERTYGET, Result::Object, [](auto& d) { return Got(FolderSubfolderList(d)); }},
        {"FolderItemList", 0x11, DISPATCH_PROPERTYGET, Result::Object, [](auto& d) { return Got(FolderItemList(d)); }},
        {"CollectionCount", 1, DISPATCH_PROPERTYGET, Result::Long, [](auto& d) { return Got(CollectionCount(d)); }},
        {"SubfolderListEntry", 0, DISPATCH_PROPERTYGET, Result::Object, [](auto& d) { return Got(SubfolderListEntry(d, one())); }},
        {"SubfolderListCreate", 4, DISPATCH_METHOD, Result::Object, [](auto& d) { return Got(SubfolderListCreate(d, L"n", missing())); }},
        {"ItemListEntry", 0, DISPATCH_PROPERTYGET, Result::Object, [](auto& d) { return Got(ItemListEntry(d, one())); }},
        {"ItemListCreate", 4, DISPATCH_METHOD, Result::Object, [](auto& d) { return Got(ItemListCreate(d, missing())); }},
        {"ItemClassText", 0x1E, DISPATCH_PROPERTYGET, Result::Text, [](auto& d) { return Got(ItemClassText(d)); }},
        {"ItemCopyInto", 5, DISPATCH_METHOD, Result::None, [](auto& d) { ItemCopyInto(d, missing()); return true; }},
        {"ItemGetFlagA", 0x38, DISPATCH_PROPERTYGET, Result::Bool, [](auto& d) { return Got(long(ItemGetFlagA(d))); }},
        {"ItemGetFlagB", 0x41, DISPATCH_PROPERTYGET, Result::Bool, [](auto& d) { return Got(long(ItemGetFlagB(d))); }},
        {"ItemCommit", 6, DISPATCH_METHOD, Result::None, [](auto& d) { ItemCommit(d); return true; }},
        {"ItemKeyObject", 0x49, DISPATCH_PROPERTYGET, Result::Object, [](auto& d) { return Got(ItemKeyObject(d)); }},
        {"MailItemSetFlagA", 0x38, DISPATCH_PROPERTYPUT, Result::None, [](auto& d) { MailItemSetFlagA(d, 1); return true; }},
        {"MailItemSetFlagB", 0x41, DISPATCH_PROPERTYPUT, Result::None, [](auto& d) { MailItemSetFlagB(d, 1); return true; }},
        {"ContactItemSetFlagA", 0x38, DISPATCH_PROPERTYPUT, Result::None, [](auto& d) { ContactItemSetFlagA(d, 1); return true; }},
        {"ContactItemSetFlagB", 0x41, DISPATCH_PROPERTYPUT, Result::None, [](auto& d) { ContactItemSetFlagB(d, 1); return true; }},
        {"DistListItemSetFlagA", 0x38, DISPATCH_PROPERTYPUT, Result::None, [](auto& d) { DistListItemSetFlagA(d, 1); return true; }},
        {"DistListItemSetFlagB", 0x41, DISPATCH_PROPERTYPUT, Result::None, [](auto& d) { DistListItemSetFlagB(d, 1); return true; }},
        {"KeyObjectNumber", 0x50, DISPATCH_PROPERTYGET, Result::Long, [](auto& d) { return Got(KeyObjectNumber(d)); }},
    };
    return cases;
}

// A double that answers the case's member with a non-empty value of its result type.
CFakeDispatch* Answering(const WrapperCase& c) {
    // Fills the result with text, a new object, 7 or VARIANT_TRUE, so Got is true for every result
    // type. None leaves the result untouched.
    CFakeDispatch* fake = new CFakeDispatch();
    fake->On(c.id, c.kind, [result = c.result](const std::vector<FakeArg>&, VARIANT* out) {
        switch (result) {
        case Result::Text: SetResultText(out, L"answer"); break;
        case Result::Object: SetResultObject(out, new CFakeDispatch()); break;
        case Result::Long: out->vt = VT_I4; out->lVal = 7; break;
        case Result::Bool: out->vt = VT_BOOL; out->boolVal = VARIANT_TRUE; break;
        case Result::None: break;
        }
        return S_OK;
    });
    return fake;
}

// Lets gtest print a case by its wrapper name rather than by the struct's bytes.
void PrintTo(const WrapperCase& c, std::ostream* os) { *os << c.name; }

class WrapperPattern : public testing::TestWithParam<WrapperCase> {};

// A driver with no object: wrappers with a result must return the empty one, and None wrappers
// only have to return.
TEST_P(WrapperPattern, EmptyObjectGivesTheEmptyResultWithoutACall) {
    CDispatchDriver empty;
    bool got = GetParam().call(empty);
    if (GetParam().result != Result::None) EXPECT_FALSE(got);
}

// The first call fails with DISP_E_EXCEPTION and the second is answered. Exactly two calls must
// reach the member, with the same number of arguments each time.
TEST_P(WrapperPattern, OneFailureIsRetriedAndTheSecondAttemptsResultReturned) {
    CFakeDispatch* fake = Answering(GetParam());
    fake->FailNext(GetParam().id, 1, DISP_E_EXCEPTION);
    fake->AddRef();
    CDispatchDriver object(fake, true);
    EXPECT_TRUE(GetParam().call(object));
    EXPECT_EQ(fake->CallCount(GetParam().id), 2);
    EXPECT_EQ(fake->Calls()[0].args.size(), fake->Calls()[1].args.size()) << "the retry repeats the same call";
    fake->Release();
}

// Two E_FAIL failures: no exception, an empty result, and no third attempt.
TEST_P(WrapperPattern, TwoFailuresGiveTheEmptyResultAndRaiseNothing) {
    CFakeDispatch* fake = Answering(GetParam());
    fake->FailNext(GetParam().id, 2, E_FAIL);
    fake->AddRef();
    CDispatchDriver object(fake, true);
    bool got = true;
    EXPECT_NO_THROW(got = GetParam().call(object));
    if (GetParam().result != Result::None) EXPECT_FALSE(got);
    EXPECT_EQ(fake->CallCount(GetParam().id), 2);
    fake->Release();
}

// Without failures, exactly one call is made, of the table's kind. A result is asked for exactly
// when the wrapper has one.
TEST_P(WrapperPattern, ASuccessfulCallIsMadeOnceWithItsKind) {
    CFakeDispatch* fake = Answering(GetParam());
    fake->AddRef();
    CDispatchDriver object(fake, true);
    EXPECT_TRUE(GetParam().call(object));
    ASSERT_EQ(fake->Calls().size(), 1u);
    EXPECT_EQ(fake->Calls()[0].kind, GetParam().kind);
    EXPECT_EQ(fake->Calls()[0].resultAsked, GetParam().result != Result::None);
    fake->Release();
}

// Each instance is named after its wrapper, so a failure names the wrapper directly.
INSTANTIATE_TEST_SUITE_P(AllWrappers, WrapperPattern, testing::ValuesIn(Wrappers()),
                         [](const testing::TestParamInfo<WrapperCase>& info) { return std::string(info.param.name); });

// These two depart from the pattern. With both 0x32 and 0x34 failing, each function throws
// CDispatchException after a single call, whichever member it reads. On an empty driver, each
// returns empty text without throwing.
TEST(KeyTextWrappers, MakeOneAttemptAndRaiseTheFailure) {
    for (auto read : {ItemKeyTextA, ItemKeyTextB}) {
        CFakeDispatch* fake = new CFakeDispatch();
        fake->FailAlways(0x32);
        fake->FailAlways(0x34);
        CDispatchDriver item(fake, true);
        EXPECT_THROW(read(item), CDispatchException);
        EXPECT_EQ(fake->Calls().size(), 1u);
        CDispatchDriver empty;
        EXPECT_EQ(read(empty), L"");
    }
}

// Shows that ItemKeyTextA reads 0x32 and ItemKeyTextB reads 0x34.
TEST(KeyTextWrappers, ReadTheirMembers) {
    CFakeDispatch* fake = new CFakeDispatch();
    fake->OnText(0x32, L"text A");
    fake->OnText(0x34, L"text B");
    CDispatchDriver item(fake, true);
    EXPECT_EQ(ItemKeyTextA(item), L"text A");
    EXPECT_EQ(ItemKeyTextB(item), L"text B");
}

// What a wrapper passes: each argument's type and value, in the member's order.
struct ArgumentCase {
    const char* name;
    DISPID id;
    std::function<void(const CDispatchDriver&)> call;
    std::vector<std::pair<VARTYPE, std::wstring>> expected;  // value as text (numbers in decimal)
};

// Text arguments compare as they are. Any other argument compares as its decimal number, so a
// missing argument shows as the decimal of DISP_E_PARAMNOTFOUND.
std::wstring ArgText(const FakeArg& arg) { return arg.vt == VT_BSTR ? arg.text : std::to_wstring(arg.number); }

TEST(WrapperArguments, EachWrapperPassesItsArgumentsInOrderWithTheirTypes) {
    const CDispatchVariant name = CDispatchVariant::Text(L"Display");
    const CDispatchVariant pw = CDispatchVariant::Text(L"secret");
    const CDispatchVariant intOne = CDispatchVariant::Int(1);
    const std::wstring miss = std::to_wstring(long(DISP_E_PARAMNOTFOUND));
    // The cases show that VT_INT from Int(1) is not widened to VT_I4, that a path with an inner
    // zero passes all five characters, and that flags go out as VT_BOOL: 1 and 5 become -1, and 0
    // stays 0.
    const std::vector<ArgumentCase> cases = {
        {"SessionOpenPstStore", 0x6002001F,
         [&](auto& d) { SessionOpenPstStore(d, L"C:\\new.pst", one(), name.Ptr(), missing(), one()); },
         {{VT_BSTR, L"C:\\new.pst"}, {VT_I4, L"1"}, {VT_BSTR, L"Display"}, {VT_ERROR, miss}, {VT_I4, L"1"}}},
        {"SessionOpenProfile", 4,
         [&](auto& d) { SessionOpenProfile(d, name.Ptr(), pw.Ptr(), missing(), missing(), missing(), missing()); },
         {{VT_BSTR, L"Display"}, {VT_BSTR, L"secret"}, {VT_ERROR, miss}, {VT_ERROR, miss}, {VT_ERROR, miss}, {VT_ERROR, miss}}},
        {"StoreListAttachPstWithPassword", 0x6002000E,
         [&](auto& d) { StoreListAttachPstWithPassword(d, L"p", one(), name.Ptr(), pw.Ptr(), intOne.Ptr(), one()); },
         {{VT_BSTR, L"p"}, {VT_I4, L"1"}, {VT_BSTR, L"Display"}, {VT_BSTR, L"secret"}, {VT_INT, L"1"}, {VT_I4, L"1"}}},
        {"StoreListAttachPst", 5, [&](auto& d) { StoreListAttachPst(d, L"p", one(), name.Ptr()); },
         {{VT_BSTR, L"p"}, {VT_I4, L"1"}, {VT_BSTR, L"Display"}}},
        {"SubfolderListCreate", 4, [&](auto& d) { SubfolderListCreate(d, L"Inbox", name.Ptr()); },
         {{VT_BSTR, L"Inbox"}, {VT_BSTR, L"Display"}}},
        {"SessionFolderByPath", 0x60020016, [&](auto& d) { SessionFolderByPath(d, std::wstring(L"\\\\a\0b", 5)); },
         {{VT_BSTR, std::wstring(L"\\\\a\0b", 5)}}},
        {"MailItemSetFlagA true", 0x38, [&](auto& d) { MailItemSetFlagA(d, 1); }, {{VT_BOOL, L"-1"}}},
        {"MailItemSetFlagB false", 0x41, [&](auto& d) { MailItemSetFlagB(d, 0); }, {{VT_BOOL, L"0"}}},
        {"ContactItemSetFlagA from 5", 0x38, [&](auto& d) { ContactItemSetFlagA(d, 5); }, {{VT_BOOL, L"-1"}}},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeDispatch* fake = new CFakeDispatch();
        // Answers both a method call and a property put on the case's id. When a result is asked
        // for, the method returns a null object.
        fake->On(c.id, DISPATCH_METHOD, [](const std::vector<FakeArg>&, VARIANT* out) {
            if (out) SetResultObject(out, nullptr);
            return S_OK;
        });
        fake->On(c.id, DISPATCH_PROPERTYPUT, [](const std::vector<FakeArg>&, VARIANT*) { return S_OK; });
        CDispatchDriver object(fake, true);
        c.call(object);
        ASSERT_EQ(fake->Calls().size(), 1u);
        const FakeCall& call = fake->Calls()[0];
        ASSERT_EQ(call.args.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(call.args[i].vt, c.expected[i].first) << "argument " << i;
            EXPECT_EQ(ArgText(call.args[i]), c.expected[i].second) << "argument " << i;
        }
        // A property put must carry the named put argument, and no other call may carry it.
        EXPECT_EQ(call.namedPropertyPut, call.kind == DISPATCH_PROPERTYPUT);
    }
}

// The text's length is kept, so all 8 characters, the inner zero among them, come back.
TEST(WrapperResults, AnInnerZeroCharacterInATextResultIsKept) {
    CFakeDispatch* fake = new CFakeDispatch();
    fake->OnText(0x60040001, std::wstring(L"\\\\S\0tail", 8));
    CDispatchDriver folder(fake, true);
    EXPECT_EQ(FolderPathText(folder), std::wstring(L"\\\\S\0tail", 8));
}

// The source answers with VT_I4 1 rather than a boolean. The getter reads it as 1, and the setter
// must pass VARIANT_TRUE (-1), not 1.
TEST(WrapperResults, AFlagReadAsTrueIsPassedOnAsVariantTrue) {
    CFakeDispatch* source = new CFakeDispatch();
    source->On(0x38, DISPATCH_PROPERTYGET, [](const std::vector<FakeArg>&, VARIANT* out) {
        out->vt = VT_I4;  // any non-zero value reads as 1
        out->lVal = 1;
        return S_OK;
    });
    CFakeDispatch* target = new CFakeDispatch();
    target->On(0x38, DISPATCH_PROPERTYPUT, [](const std::vector<FakeArg>&, VARIANT*) { return S_OK; });
    CDispatchDriver from(source, true), to(target, true);
    BOOL flag = ItemGetFlagA(from);
    EXPECT_EQ(flag, 1);
    MailItemSetFlagA(to, flag);
    ASSERT_EQ(target->Calls().size(), 1u);
    EXPECT_EQ(target->Calls()[0].args[0].number, VARIANT_TRUE);
}

// The path lookup returns a null object. The folder and its item list are both empty drivers, and
// counting the empty list gives 0 without an exception.
TEST(WrapperResults, AnEmptyObjectPassesQuietlyDownAChainOfCalls) {
    CFakeDispatch* session = new CFakeDispatch();
    session->On(0x60020016, DISPATCH_METHOD, [](const std::vector<FakeArg>&, VARIANT* out) {
        SetResultObject(out, nullptr);  // no folder of that path
        return S_OK;
    });
    CDispatchDriver s(session, true);
    CDispatchDriver folder(SessionFolderByPath(s, L"\\\\Nowhere"));
    EXPECT_TRUE(folder.IsEmpty());
    CDispatchDriver items(FolderItemList(folder));
    EXPECT_TRUE(items.IsEmpty());
    EXPECT_EQ(CollectionCount(items), 0);
}

}  // namespace
