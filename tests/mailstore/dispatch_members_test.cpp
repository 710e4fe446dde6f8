// Every member of every object answers the invoke kinds and argument forms that a late-bound
// caller uses, with the result type of its table; and the wrong calls get the standard codes.
#include <gtest/gtest.h>

#include <functional>

#include "mailstore_test_support.h"

using namespace mstest;

namespace {

// Names each object a case can call, so that the case tables can be built before any fixture
// exists.
enum class Obj { Session, Profiles, Stores, ProfileStores, Store, Folder, Folders, Items, Item, NewItem, Key };

// One store with an item in its Inbox, a subfolder below the Inbox, a protected second store and a
// profile to log on to: every object of the library can be reached from here.
class Fixture {
public:
    Fixture() {
        outlook_ = std::make_unique<PrivateOutlook>();
        // The tool run must succeed before any session is made, since the profile logon further
        // down uses the profile name Test given here; its error output is printed if it fails.
        ToolRun run = RunTool({L"outlook", L"set", L"--version", L"16.0", L"--profile", L"Test"});
        EXPECT_EQ(run.exitCode, 0u) << run.err;
        storePath = temp.File(L"one.pst");
        protectedPath = temp.File(L"locked.pst");
        session = NewSession();
        {
            // The inner scope releases this store reference at once; later cases need only the
            // file at protectedPath and its password.
            Ref locked = OpenStore(session.get(), protectedPath, L"Locked", L"secret");
        }
        Method(session.get(), id::kLogoff);
        store = OpenStore(session.get(), storePath, L"One");
        Ref top = GetObject(store.get(), id::kTopFolder);
        topFolders = GetObject(top.get(), id::kSubfolders);
        // Inbox is found by its exact name; the failure table shows that the lower-case "inbox" is
        // not found.
        inbox = GetObject(topFolders.get(), id::kEntry, {Var::Text(L"Inbox")});
        Ref sub = GetObject(inbox.get(), id::kSubfolders);
        // Creates Work below the Inbox, the folder that SessionFolderByPath reaches as
        // \\One\Inbox\Work.
        Ref made = MethodObject(sub.get(), id::kCreate, {Var::Text(L"Work"), Var::Text(L"IPF.Note")});
        items = GetObject(inbox.get(), id::kItems);
        // This item is saved with FlagA set, so Items then holds exactly one entry: index 1 finds
        // it, while 0 and 2 fail in the failure table.
        Ref first = MethodObject(items.get(), id::kCreate, {Var::Text(L"IPM.Note")});
        EXPECT_EQ(Put(first.get(), id::kFlagA, Var::Bool(true)).hr, S_OK);
        EXPECT_EQ(Method(first.get(), id::kSave).hr, S_OK);
        item = GetObject(items.get(), id::kEntry, {Var::I4(1)});
        // newItem is created but never saved here, so it does not raise the item count used by
        // ItemIndexPastCount.
        newItem = MethodObject(items.get(), id::kCreate, {Var::Text(L"IPM.Note")});
        profileSession = NewSession();
        // A second session logged on to the profile supplies ProfileStores; the first session is
        // never logged on to a profile, which AttachWithoutProfile relies on.
        EXPECT_EQ(Method(profileSession.get(), id::kLogon, {Var::Text(L"Test"), Var::Missing(), Var::Missing(), Var::Missing(),
                                                            Var::Missing(), Var::Missing()}).hr, S_OK);
    }

    // Objects held by the fixture come back directly; list and key objects are fetched anew on
    // each call and kept alive through Hold, so the raw pointer stays valid while the fixture
    // lives.
    IDispatch* Get(Obj o) {
        switch (o) {
        case Obj::Session: return session.get();
        case Obj::Profiles: return Hold(GetObject(session.get(), id::kProfiles));
        case Obj::Stores: return Hold(GetObject(session.get(), id::kStores));
        case Obj::ProfileStores: return Hold(GetObject(profileSession.get(), id::kStores));
        case Obj::Store: return store.get();
        case Obj::Folder: return inbox.get();
        case Obj::Folders: return topFolders.get();
        case Obj::Items: return items.get();
        case Obj::Item: return item.get();
        case Obj::NewItem: return newItem.get();
        case Obj::Key: return Hold(GetObject(item.get(), id::kKeyObject));
        }
        // Reached only for a value outside the enum.
        return nullptr;
    }

    TempFolder temp;
    std::unique_ptr<PrivateOutlook> outlook_;
    std::wstring storePath, protectedPath;
    Ref session, store, topFolders, inbox, items, item, newItem, profileSession;

private:
    // The pointer returned is the IDispatch held inside the Ref, not the Ref's address, so later
    // growth of held_ does not invalidate it.
    IDispatch* Hold(Ref r) {
        held_.push_back(std::move(r));
        return held_.back().get();
    }
    std::vector<Ref> held_;
};

using ArgsOf = std::function<std::vector<Var>(Fixture&)>;
// Arguments are built per test from the fixture, because some depend on its paths and some lambdas
// act on the session before the call.
ArgsOf None() { return [](Fixture&) { return std::vector<Var>{}; }; }
// The lambda holds its own copies, and each call copies them again through Var's copy constructor,
// so every test gets fresh VARIANTs.
ArgsOf Fixed(std::vector<Var> args) { return [args](Fixture&) { return args; }; }

// One call expected to answer S_OK; result is the VARTYPE the returned value must carry, VT_EMPTY
// for members that return nothing.
struct MemberCase {
    const char* name;
    Obj object;
    DISPID id;
    WORD flags;
    ArgsOf args;
    VARTYPE result;
};

const WORD kGet = DISPATCH_PROPERTYGET;
// Members tested with this pair must accept both invoke kinds set at once, not only a plain
// property get.
const WORD kGetOrCall = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
const WORD kCall = DISPATCH_METHOD;
const WORD kPut = DISPATCH_PROPERTYPUT;

// VariantClear on a VT_BYREF value does not free what it points at, so the pointed-to Var is kept
// on the heap apart from the wrapper.
Var ByRef(const Var& inner) {
    // A VT_BYREF|VT_VARIANT pointing at a VARIANT that lives as long as the case (leaked on purpose).
    auto* held = new Var(inner);
    Var r;
    r.v.vt = VT_BYREF | VT_VARIANT;
    r.v.pvarVal = &held->v;
    return r;
}

// Rows whose arguments need fixture paths or objects use a lambda; the rest use fixed values.
const MemberCase kMembers[] = {
    {"SessionVersion", Obj::Session, id::kVersion, kGet, None(), VT_BSTR},
    {"SessionVersionAsMethodGet", Obj::Session, id::kVersion, kGetOrCall, None(), VT_BSTR},
    {"SessionProfiles", Obj::Session, id::kProfiles, kGet, None(), VT_DISPATCH},
    {"SessionOpenPstStoreNew", Obj::Session, id::kOpenPstStore, kCall,
     [](Fixture& f) {
         // A file not created by the fixture, under this test's own temp folder; each test builds
         // a new Fixture, so both new-store rows start from the same state.
         return std::vector<Var>{Var::Text(f.temp.File(L"new.pst")), Var::I4(1), Var::Text(L"New"), Var::Missing(), Var::I4(1)};
     },
     VT_DISPATCH},
    {"SessionOpenPstStoreNewWithPassword", Obj::Session, id::kOpenPstStore, kCall,
     [](Fixture& f) {
         return std::vector<Var>{Var::Text(f.temp.File(L"new.pst")), Var::I4(1), Var::Text(L"New"), Var::Text(L"pw"), Var::I4(1)};
     },
     VT_DISPATCH},
    {"SessionOpenPstStoreSource", Obj::Session, id::kOpenPstStore, kCall,
     [](Fixture& f) {
         // Only the path is given and the other four arguments are Missing, opening the store file
         // the fixture already made.
         return std::vector<Var>{Var::Text(f.storePath), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing()};
     },
     VT_DISPATCH},
    {"SessionLogon", Obj::Session, id::kLogon, kCall,
     Fixed({Var::Text(L"Test"), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing()}), VT_EMPTY},
    {"SessionLogonDefaultProfile", Obj::Session, id::kLogon, kCall,
     Fixed({Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing()}), VT_EMPTY},
    {"SessionEnd", Obj::Session, id::kLogoff, kCall, None(), VT_EMPTY},
    {"SessionStoreList", Obj::Session, id::kStores, kGet, None(), VT_DISPATCH},
    {"SessionFolderByPath", Obj::Session, id::kFolderByPath, kCall, Fixed({Var::Text(L"\\\\One\\Inbox\\Work")}), VT_DISPATCH},
    {"SessionFolderByPathTop", Obj::Session, id::kFolderByPath, kCall, Fixed({Var::Text(L"\\\\One")}), VT_DISPATCH},
    {"ProfileListDefaultName", Obj::Profiles, id::kDefaultProfile, kGet, None(), VT_BSTR},
    {"StoreListPrimary", Obj::Stores, id::kPrimary, kGet, None(), VT_DISPATCH},
    {"StoreListAttachPst", Obj::ProfileStores, id::kAttach, kCall,
     [](Fixture& f) { return std::vector<Var>{Var::Text(f.storePath), Var::I4(1), Var::Text(L"One")}; }, VT_DISPATCH},
    {"StoreListAttachPstWithPassword", Obj::ProfileStores, id::kAttachWithPassword, kCall,
     [](Fixture& f) {
         // The fifth argument is sent as VT_INT while the others are VT_I4, so the member must
         // accept both integer types.
         return std::vector<Var>{Var::Text(f.protectedPath), Var::I4(1), Var::Text(L"Locked"), Var::Text(L"secret"), Var::Int(1),
                                 Var::I4(1)};
     },
     VT_DISPATCH},
    {"StoreTopFolder", Obj::Store, id::kTopFolder, kGet, None(), VT_DISPATCH},
    {"StoreNoArgMethod", Obj::Store, id::kStoreNoArg, kCall, None(), VT_EMPTY},
    {"FolderPathText", Obj::Folder, id::kPath, kGet, None(), VT_BSTR},
    {"FolderName", Obj::Folder, id::kName, kGet, None(), VT_BSTR},
    {"FolderItemClass", Obj::Folder, id::kItemClass, kGet, None(), VT_BSTR},
    {"FolderSubfolderList", Obj::Folder, id::kSubfolders, kGet, None(), VT_DISPATCH},
    {"FolderItemList", Obj::Folder, id::kItems, kGetOrCall, None(), VT_DISPATCH},
    {"SubfoldersCount", Obj::Folders, id::kCount, kGet, None(), VT_I4},
    {"SubfolderEntryByI4", Obj::Folders, id::kEntry, kGet, Fixed({Var::I4(2)}), VT_DISPATCH},
    {"SubfolderEntryByInt", Obj::Folders, id::kEntry, kGet, Fixed({Var::Int(10)}), VT_DISPATCH},
    {"SubfolderEntryByRefVariant", Obj::Folders, id::kEntry, kGetOrCall, [](Fixture&) { return std::vector<Var>{ByRef(Var::I4(1))}; },
     VT_DISPATCH},
    {"SubfolderEntryByName", Obj::Folders, id::kEntry, kGet, Fixed({Var::Text(L"Contacts")}), VT_DISPATCH},
    {"SubfolderCreateWithClass", Obj::Folders, id::kCreate, kCall, Fixed({Var::Text(L"Archive"), Var::Text(L"IPF.Note")}), VT_DISPATCH},
    {"SubfolderCreateClassMissing", Obj::Folders, id::kCreate, kCall, Fixed({Var::Text(L"Archive"), Var::Missing()}), VT_DISPATCH},
    {"ItemsCount", Obj::Items, id::kCount, kGet, None(), VT_I4},
    {"ItemListEntry", Obj::Items, id::kEntry, kGet, Fixed({Var::I4(1)}), VT_DISPATCH},
    {"ItemListEntryByRefVariant", Obj::Items, id::kEntry, kGet, [](Fixture&) { return std::vector<Var>{ByRef(Var::Int(1))}; }, VT_DISPATCH},
    {"ItemListCreate", Obj::Items, id::kCreate, kCall, Fixed({Var::Text(L"IPM.Contact")}), VT_DISPATCH},
    {"ItemClassText", Obj::Item, id::kClass, kGet, None(), VT_BSTR},
    {"ItemSubject", Obj::Item, id::kSubject, kGet, None(), VT_BSTR},
    {"ItemCopyInto", Obj::Item, id::kCopyInto, kCall, [](Fixture& f) { return std::vector<Var>{Var::Object(f.newItem.get())}; },
     VT_EMPTY},
    {"ItemCopyIntoByRef", Obj::Item, id::kCopyInto, kCall,
     [](Fixture& f) { return std::vector<Var>{ByRef(Var::Object(f.newItem.get()))}; }, VT_EMPTY},
    {"ItemGetFlagA", Obj::Item, id::kFlagA, kGet, None(), VT_BOOL},
    {"ItemGetFlagB", Obj::Item, id::kFlagB, kGetOrCall, None(), VT_BOOL},
    {"ItemSetFlagA", Obj::NewItem, id::kFlagA, kPut, Fixed({Var::Bool(true)}), VT_EMPTY},
    {"ItemSetFlagBFromI4", Obj::NewItem, id::kFlagB, kPut, Fixed({Var::I4(1)}), VT_EMPTY},
    {"ItemCommitNew", Obj::NewItem, id::kSave, kCall, None(), VT_EMPTY},
    {"ItemCommitExisting", Obj::Item, id::kSave, kCall, None(), VT_EMPTY},
    {"ItemKeyTextA", Obj::Item, id::kKeyTextA, kGet, None(), VT_BSTR},
    {"ItemKeyTextB", Obj::Item, id::kKeyTextB, kGet, None(), VT_BSTR},
    {"ItemKeyInteger", Obj::Item, id::kKeyInteger, kGetOrCall, None(), VT_I4},
    {"ItemKeyDate", Obj::Item, id::kKeyDate, kGetOrCall, None(), VT_DATE},
    {"ItemKeyObject", Obj::Item, id::kKeyObject, kGet, None(), VT_DISPATCH},
    {"KeyObjectNumber", Obj::Key, id::kKeyNumber, kGet, None(), VT_I4},
};

// Lets gtest print a case by its name rather than as raw bytes, which would include the
// std::function.
void PrintTo(const MemberCase& c, std::ostream* os) { *os << c.name; }

class MemberTypes : public testing::TestWithParam<MemberCase> {
protected:
    // As a member of the test class, the apartment is set up before the test body builds its
    // Fixture and torn down after that Fixture has released its references.
    Apartment apartment;
};

TEST_P(MemberTypes, AnswersWithTheListedType) {
    // A fresh fixture per case keeps side effects such as created folders, copies, saves and
    // logoffs from reaching other rows.
    Fixture f;
    const MemberCase& c = GetParam();
    CallResult r = Call(f.Get(c.object), c.id, c.flags, c.args(f));
    // ASSERT stops the case here, so the type check never reads the result of a failed call; the
    // EXCEPINFO text is printed to explain the failure.
    ASSERT_EQ(r.hr, S_OK) << std::string(r.exception.begin(), r.exception.end());
    EXPECT_EQ(r.value.v.vt, c.result);
    // A dispatch result must also carry a real object, not a null pointer of the right type.
    if (c.result == VT_DISPATCH) EXPECT_NE(r.value.v.pdispVal, nullptr);
}

// Each case's test name is its name field, so names must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Mailstore, MemberTypes, testing::ValuesIn(kMembers),
                         [](const testing::TestParamInfo<MemberCase>& i) { return std::string(i.param.name); });

// A call expected to fail with a given HRESULT; exceptionPart is null when only the code is
// checked.
struct FailureCase {
    const char* name;
    Obj object;
    DISPID id;
    WORD flags;
    ArgsOf args;
    HRESULT expected;
    const wchar_t* exceptionPart;  // for DISP_E_EXCEPTION: a part of the EXCEPINFO text
};

// Worked bounds from the fixture: Items holds one saved item, so index 1 succeeds while 0 and 2
// fail; the top folder list answers for index 10 but not 11; Inbox is found but inbox is not; 0x1F
// on an item is unknown although the class member is 0x1E.
const FailureCase kFailures[] = {
    {"UnknownMemberOnSession", Obj::Session, 0x7777, kGetOrCall, None(), DISP_E_MEMBERNOTFOUND, nullptr},
    {"UnknownMemberOnItem", Obj::Item, 0x1F, kGet, None(), DISP_E_MEMBERNOTFOUND, nullptr},
    {"UnknownMemberOnKey", Obj::Key, 0, kGet, None(), DISP_E_MEMBERNOTFOUND, nullptr},
    {"StoreListHasNoCount", Obj::Stores, 1, kGet, None(), DISP_E_MEMBERNOTFOUND, nullptr},
    {"GetCalledAsMethodOnly", Obj::Session, id::kVersion, kCall, None(), DISP_E_MEMBERNOTFOUND, nullptr},
    {"PutOnReadOnlyMember", Obj::Item, id::kSubject, kPut, Fixed({Var::Text(L"x")}), DISP_E_MEMBERNOTFOUND, nullptr},
    {"MethodCalledAsGetOnly", Obj::Item, id::kSave, kGet, None(), DISP_E_MEMBERNOTFOUND, nullptr},
    {"TooManyArguments", Obj::Items, id::kCount, kGet, Fixed({Var::I4(1)}), DISP_E_BADPARAMCOUNT, nullptr},
    {"IndexNotANumber", Obj::Items, id::kEntry, kGet, Fixed({Var::Text(L"abc")}), DISP_E_TYPEMISMATCH, nullptr},
    {"IndexMissing", Obj::Items, id::kEntry, kGet, Fixed({Var::Missing()}), DISP_E_PARAMNOTOPTIONAL, nullptr},
    {"FlagNotABool", Obj::NewItem, id::kFlagA, kPut, Fixed({Var::Text(L"perhaps")}), DISP_E_TYPEMISMATCH, nullptr},
    {"ItemIndexZero", Obj::Items, id::kEntry, kGet, Fixed({Var::I4(0)}), DISP_E_EXCEPTION, L"does not exist"},
    {"ItemIndexPastCount", Obj::Items, id::kEntry, kGet, Fixed({Var::I4(2)}), DISP_E_EXCEPTION, L"does not exist"},
    {"SubfolderUnknownName", Obj::Folders, id::kEntry, kGet, Fixed({Var::Text(L"inbox")}), DISP_E_EXCEPTION,
     L"no subfolder named \"inbox\""},
    {"SubfolderIndexPastCount", Obj::Folders, id::kEntry, kGet, Fixed({Var::I4(11)}), DISP_E_EXCEPTION, L"does not exist"},
    {"SubfolderCreateTakenName", Obj::Folders, id::kCreate, kCall, Fixed({Var::Text(L"Inbox"), Var::Missing()}), DISP_E_EXCEPTION,
     L"exists already"},
    {"SubfolderCreateEmptyName", Obj::Folders, id::kCreate, kCall, Fixed({Var::Text(L""), Var::Missing()}), DISP_E_EXCEPTION,
     L"without a name"},
    {"SubfolderCreateBackslashName", Obj::Folders, id::kCreate, kCall, Fixed({Var::Text(L"a\\b"), Var::Missing()}), DISP_E_EXCEPTION,
     L"holds a backslash"},
    {"FolderByPathUnknown", Obj::Session, id::kFolderByPath, kCall, Fixed({Var::Text(L"\\\\One\\Nowhere")}), DISP_E_EXCEPTION,
     L"No folder"},
    {"CopyIntoMissing", Obj::Item, id::kCopyInto, kCall, Fixed({Var::Missing()}), DISP_E_PARAMNOTOPTIONAL, nullptr},
    {"CopyIntoEmptyObject", Obj::Item, id::kCopyInto, kCall, Fixed({Var::Object(nullptr)}), DISP_E_EXCEPTION, L"target"},
    {"CopyIntoFolder", Obj::Item, id::kCopyInto, kCall, [](Fixture& f) { return std::vector<Var>{Var::Object(f.inbox.get())}; },
     DISP_E_EXCEPTION, L"target"},
    {"PrimaryWithoutLogon", Obj::Stores, id::kPrimary, kGet,
     [](Fixture& f) {
         // Logs the fixture's session off as a side effect before the call, so the store list must
         // then refuse to give a primary store.
         Method(f.session.get(), id::kLogoff);
         return std::vector<Var>{};
     },
     DISP_E_EXCEPTION, L"not logged on"},
    {"AttachWithoutProfile", Obj::Stores, id::kAttach, kCall,
     [](Fixture& f) { return std::vector<Var>{Var::Text(f.storePath), Var::I4(1), Var::Text(L"One")}; }, DISP_E_EXCEPTION,
     L"not logged on to a profile"},
    {"AttachMissingFile", Obj::ProfileStores, id::kAttach, kCall,
     [](Fixture& f) { return std::vector<Var>{Var::Text(f.temp.File(L"none.pst")), Var::I4(1), Var::Text(L"x")}; }, DISP_E_EXCEPTION,
     L"does not exist"},
    {"AttachProtectedWithoutPassword", Obj::ProfileStores, id::kAttach, kCall,
     [](Fixture& f) { return std::vector<Var>{Var::Text(f.protectedPath), Var::I4(1), Var::Text(L"Locked")}; }, DISP_E_EXCEPTION,
     L"protected by a password"},
    {"AttachWrongPassword", Obj::ProfileStores, id::kAttachWithPassword, kCall,
     [](Fixture& f) {
         return std::vector<Var>{Var::Text(f.protectedPath), Var::I4(1), Var::Text(L"Locked"), Var::Text(L"guess"), Var::Int(1),
                                 Var::I4(1)};
     },
     DISP_E_EXCEPTION, L"wrong"},
    {"LogonUnknownProfile", Obj::Session, id::kLogon, kCall,
     Fixed({Var::Text(L"Nobody"), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing(), Var::Missing()}), DISP_E_EXCEPTION,
     L"does not exist"},
    {"CallAfterLogoff", Obj::Folder, id::kPath, kGet,
     [](Fixture& f) {
         // The Inbox was fetched before this logoff and is now called afterwards, so it must
         // answer with an exception rather than a path.
         Method(f.session.get(), id::kLogoff);
         return std::vector<Var>{};
     },
     DISP_E_EXCEPTION, L"logged off"},
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class MemberFailures : public testing::TestWithParam<FailureCase> {
protected:
    Apartment apartment;
};

TEST_P(MemberFailures, AnswerWithTheStandardCode) {
    Fixture f;
    const FailureCase& c = GetParam();
    // Arguments are built in their own statement before the target is fetched, because some
    // lambdas log the session off and the order in which C++ evaluates function arguments is
    // unspecified.
    std::vector<Var> args = c.args(f);
    CallResult r = Call(f.Get(c.object), c.id, c.flags, args);
    // The code is printed in hex on failure so it can be matched against the DISP_E values.
    EXPECT_EQ(r.hr, c.expected) << std::hex << r.hr;
    // Only a substring of the description is required, not the whole text.
    if (c.exceptionPart) EXPECT_NE(r.exception.find(c.exceptionPart), std::wstring::npos) << std::string(r.exception.begin(), r.exception.end());
}

INSTANTIATE_TEST_SUITE_P(Mailstore, MemberFailures, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// Calls Invoke directly, without Call's named put argument, to show that the object needs that
// argument.
TEST(MailstorePropertyPut, NeedsTheValueAsTheNamedPutArgument) {
    Apartment apartment;
    Fixture f;
    VARIANT value;
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_TRUE;
    // A put with its value passed positionally and no named argument must be refused with
    // DISP_E_PARAMNOTFOUND.
    DISPPARAMS unnamed{&value, nullptr, 1, 0};
    EXPECT_EQ(f.newItem.get()->Invoke(id::kFlagA, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr),
              DISP_E_PARAMNOTFOUND);
    DISPID put = DISPID_PROPERTYPUT;
    // The same value, now named DISPID_PROPERTYPUT, as Call sends it for DISPATCH_PROPERTYPUT.
    DISPPARAMS named{&value, &put, 1, 1};
    EXPECT_EQ(f.newItem.get()->Invoke(id::kFlagA, IID_NULL, 0, DISPATCH_PROPERTYPUT, &named, nullptr, nullptr, nullptr), S_OK);
    // Reading the flag back shows that the named put really changed the unsaved item.
    CallResult back = Get(f.newItem.get(), id::kFlagA);
    EXPECT_EQ(back.value.v.boolVal, VARIANT_TRUE);
}

}  // namespace
