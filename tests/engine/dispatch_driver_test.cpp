// The dispatch driver: holding and releasing, creation from a class identifier, and the invoke step
// (argument order and forms, property put, result conversion, failures).
#include <gtest/gtest.h>

#include "engine/com_apartment.h"
#include "engine/fake_dispatch.h"
#include "frame/dispatch_driver.h"
#include "frame/dispatch_variant.h"

namespace {

// A double that the test keeps alive with its own reference.
struct HeldFake {
    // The struct holds the fake's first reference, so RefCount starts at 1 and the destructor
    // gives it back.
    CFakeDispatch* fake = new CFakeDispatch();
    ~HeldFake() { fake->Release(); }
    CDispatchDriver Driver() {
        // One reference per driver, released by the driver since it is built with auto-release on.
        fake->AddRef();
        return CDispatchDriver(fake, true);
    }
};

TEST(DispatchDriver, HoldingCopyingAndReleasingKeepTheReferenceCountRight) {
    HeldFake held;
    {
        CDispatchDriver first = held.Driver();
        // 2 means the test's hold plus first's.
        EXPECT_EQ(held.fake->RefCount(), 2u);
        CDispatchDriver second(first);
        EXPECT_EQ(held.fake->RefCount(), 3u);
        second = first;  // the same interface again: one reference added, one released
        EXPECT_EQ(held.fake->RefCount(), 3u);
        // Self-assignment leaves the count at 3.
        second = second;
        EXPECT_EQ(held.fake->RefCount(), 3u);
        second.ReleaseDispatch();
        EXPECT_TRUE(second.IsEmpty());
        EXPECT_EQ(held.fake->RefCount(), 2u);
        second.ReleaseDispatch();  // an empty object stays as it is
        EXPECT_EQ(held.fake->RefCount(), 2u);
    }
    // Leaving the block destroys first and the already empty second, so only the test's reference
    // is left.
    EXPECT_EQ(held.fake->RefCount(), 1u);

    // Taken for the non-owning driver; the test gives it back after the block.
    held.fake->AddRef();
    {
        CDispatchDriver notOwning(held.fake, false);
        notOwning.ReleaseDispatch();  // auto-release off: the reference stays with the test
    }
    EXPECT_EQ(held.fake->RefCount(), 2u);
    held.fake->Release();
}

TEST(DispatchDriver, AssignmentReleasesThePreviousInterfaceAndTurnsAutoReleaseOn) {
    HeldFake a, b;
    a.fake->AddRef();
    CDispatchDriver target(a.fake, false);
    CDispatchDriver source = b.Driver();
    target = source;
    EXPECT_EQ(a.fake->RefCount(), 2u) << "auto-release was off: the old interface is not released";
    EXPECT_TRUE(target.m_bAutoRelease);
    // 3 means b's hold, source's reference and the one target gained.
    EXPECT_EQ(b.fake->RefCount(), 3u);
    a.fake->Release();
}

TEST(DispatchDriver, EmptyObjectMakesNoCallAndLeavesTheResultAlone) {
    CDispatchDriver empty;
    std::wstring text = L"untouched";
    // With no interface no call is made and nothing is thrown.
    EXPECT_NO_THROW(empty.InvokeHelper(1, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr));
    EXPECT_EQ(text, L"untouched");
}

TEST(DispatchDriver, ArgumentsArriveInCallOrderWithTheirDeclaredForms) {
    HeldFake held;
    held.fake->On(9, DISPATCH_METHOD, [](const std::vector<FakeArg>&, VARIANT*) { return S_OK; });
    CDispatchDriver driver = held.Driver();
    CDispatchVariant number = CDispatchVariant::I4(7);
    // DispatchParams lists the declared forms in call order, and the values follow in the same
    // order; the text has an inner zero so its full length of 3 must pass through.
    driver.InvokeHelper(9, DISPATCH_METHOD, VT_EMPTY, nullptr,
                        DispatchParams(DISPARG_BSTR DISPARG_VARIANT DISPARG_BOOL DISPARG_BOOL),
                        {std::wstring(L"a\0b", 3), number.Ptr(), 1, 0});
    ASSERT_EQ(held.fake->Calls().size(), 1u);
    const FakeCall& call = held.fake->Calls()[0];
    ASSERT_EQ(call.args.size(), 4u);
    EXPECT_EQ(call.args[0].vt, VT_BSTR);
    EXPECT_EQ(call.args[0].text, std::wstring(L"a\0b", 3));
    EXPECT_EQ(call.args[1].vt, VT_I4);
    EXPECT_EQ(call.args[1].number, 7);
    EXPECT_EQ(call.args[2].vt, VT_BOOL);
    // A nonzero int declared as BOOL arrives as VARIANT_TRUE, zero as VARIANT_FALSE.
    EXPECT_EQ(call.args[2].number, VARIANT_TRUE);
    EXPECT_EQ(call.args[3].number, VARIANT_FALSE);
    // A method call has no named put argument, and VT_EMPTY asks for no result.
    EXPECT_FALSE(call.namedPropertyPut);
    EXPECT_FALSE(call.resultAsked);
}

TEST(DispatchDriver, PropertyPutPassesItsArgumentAsTheNamedPropertyPutArgument) {
    HeldFake held;
    held.fake->On(0x38, DISPATCH_PROPERTYPUT, [](const std::vector<FakeArg>&, VARIANT*) { return S_OK; });
    held.Driver().InvokeHelper(0x38, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, DispatchParams(DISPARG_BOOL), {1});
    ASSERT_EQ(held.fake->Calls().size(), 1u);
    EXPECT_TRUE(held.fake->Calls()[0].namedPropertyPut);
}

// Results are coerced to the asked type: the long 42 becomes the text "42" and the date 42.0, and
// a VT_I2 value of 1 becomes BOOL 1.
TEST(DispatchDriver, ResultsAreConvertedToTheAskedType) {
    HeldFake held;
    held.fake->OnLong(1, 42);
    held.fake->OnText(2, std::wstring(L"x\0y", 3));
    held.fake->On(3, DISPATCH_PROPERTYGET, [](const std::vector<FakeArg>&, VARIANT* result) {
        result->vt = VT_I2;
        result->iVal = 1;
        return S_OK;
    });
    CDispatchDriver driver = held.Driver();

    std::wstring text;
    driver.InvokeHelper(1, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr);
    EXPECT_EQ(text, L"42");
    driver.InvokeHelper(2, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr);
    EXPECT_EQ(text, std::wstring(L"x\0y", 3)) << "an inner zero character keeps the full length";
    BOOL flag = 0;
    driver.InvokeHelper(3, DISPATCH_PROPERTYGET, VT_BOOL, &flag, nullptr);
    EXPECT_EQ(flag, 1);
    double date = -1;
    driver.InvokeHelper(1, DISPATCH_PROPERTYGET, VT_DATE, &date, nullptr);
    EXPECT_DOUBLE_EQ(date, 42.0);
}

TEST(DispatchDriver, FailuresRaiseTheCodeOrTheObjectsExceptionAndLeaveTheResultAlone) {
    HeldFake held;
    held.fake->FailAlways(1, E_ACCESSDENIED);
    // DISP_E_EXCEPTION makes the failure carry the object's own description and source, checked
    // below, rather than a bare code.
    held.fake->FailAlways(2, DISP_E_EXCEPTION);
    // Text that cannot become a number fails conversion with DISP_E_TYPEMISMATCH.
    held.fake->OnText(3, L"not a number");
    CDispatchDriver driver = held.Driver();

    long value = 5;
    try {
        driver.InvokeHelper(1, DISPATCH_PROPERTYGET, VT_I4, &value, nullptr);
        ADD_FAILURE() << "no failure raised";
    } catch (const CDispatchException& failure) {
        EXPECT_EQ(failure.m_scError, E_ACCESSDENIED);
    }
    try {
        driver.InvokeHelper(2, DISPATCH_PROPERTYGET, VT_I4, &value, nullptr);
        ADD_FAILURE() << "no failure raised";
    } catch (const CDispatchException& failure) {
        EXPECT_EQ(failure.m_strDescription, L"scripted failure");
        EXPECT_EQ(failure.m_strSource, L"fake");
    }
    try {
        driver.InvokeHelper(3, DISPATCH_PROPERTYGET, VT_I4, &value, nullptr);
        ADD_FAILURE() << "no failure raised";
    } catch (const CDispatchException& failure) {
        EXPECT_EQ(failure.m_scError, DISP_E_TYPEMISMATCH);
    }
    // None of the three failures wrote to value.
    EXPECT_EQ(value, 5);
}

TEST(DispatchDriver, ArgumentsThatDoNotMatchTheDeclarationAreRefused) {
    HeldFake held;
    CDispatchDriver driver = held.Driver();
    // Too few arguments, or an int where a BSTR is declared, throw std::invalid_argument before
    // any call reaches the object.
    EXPECT_THROW(driver.InvokeHelper(1, DISPATCH_METHOD, VT_EMPTY, nullptr, DispatchParams(DISPARG_BSTR), {}),
                 std::invalid_argument);
    EXPECT_THROW(driver.InvokeHelper(1, DISPATCH_METHOD, VT_EMPTY, nullptr, DispatchParams(DISPARG_BSTR), {1}),
                 std::invalid_argument);
    EXPECT_TRUE(held.fake->Calls().empty());
}

// A class object registered in this process, reached by its class identifier in braces.
class FakeFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: the factory lives on the stack and is never freed through Release.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Makes a fresh fake, hands out the asked interface and drops the creation reference, so the
    // caller holds the only one; created counts each request.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID riid, void** ppv) override {
        CFakeDispatch* object = new CFakeDispatch();
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        ++created;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
    int created = 0;
};

TEST(DispatchDriver, CreateDispatchBindsAClassByIdentifierAndReportsFailureAsFalse) {
    ComApartment apartment;
    static const wchar_t kClass[] = L"{6B1F0C7E-3D0A-4C55-9A61-2E5B7D7A1C01}";
    CLSID clsid;
    ASSERT_EQ(CLSIDFromString(kClass, &clsid), S_OK);
    FakeFactory factory;
    DWORD cookie = 0;
    // Registered for this process only, so CreateDispatch can reach the class without registry
    // entries.
    ASSERT_EQ(CoRegisterClassObject(clsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);

    CDispatchDriver driver;
    // A class identifier in braces is accepted, and the created driver owns its reference.
    EXPECT_TRUE(driver.CreateDispatch(kClass));
    EXPECT_FALSE(driver.IsEmpty());
    EXPECT_TRUE(driver.m_bAutoRelease);
    EXPECT_EQ(factory.created, 1);
    // Revoked before the failure cases so the factory cannot answer them.
    CoRevokeClassObject(cookie);

    CDispatchDriver missing;
    // A name that resolves to no class and a well-formed identifier with nothing registered both
    // give false and leave the driver empty.
    EXPECT_FALSE(missing.CreateDispatch(L"Storejoiner.NoSuchClass"));
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_FALSE(missing.CreateDispatch(L"{00000000-0000-0000-0000-00000000BEEF}"));
    EXPECT_TRUE(missing.IsEmpty());
}

}  // namespace
