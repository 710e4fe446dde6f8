// COM as the engine uses it: a class registered under HKLM is found by its ProgID,
// created in-process and answers a late-bound call.
#include <windows.h>
#include <oleauto.h>
#include <gtest/gtest.h>

namespace {

// Each test holds one of these for its whole body, so COM is entered as a single-threaded
// apartment before any COM call and left when the test returns. Apartment threading matches the
// ThreadingModel the probe registers.
struct ComApartment {
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

TEST(ComProgId, RegisteredObjectIsCreatedByProgIdAndAnswersInvoke) {
    HMODULE probe = LoadLibraryW(L"harness_probe.dll");
    ASSERT_NE(probe, nullptr) << "harness_probe.dll must sit beside the test program";
    // The probe DLL writes its own registry entries under HKLM before the lookup, because
    // CLSIDFromProgID below can only find a ProgID that is already registered.
    auto reg = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(probe, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);

    ComApartment apartment;
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(L"StorejoinerHarness.Probe", &clsid), S_OK);

    IDispatch* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&object)), S_OK);
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    // Member 1 is read as a property with no arguments; the probe answers it with the four-byte
    // integer 42.
    EXPECT_EQ(object->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);
    // The same VARIANT is reused. The probe knows no member 2, so the call must fail with
    // DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(object->Invoke(2, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    object->Release();
}

TEST(ComProgId, UnknownProgIdIsNotFound) {
    ComApartment apartment;
    CLSID clsid;
    // Only failure is required here, not a particular error code.
    EXPECT_NE(CLSIDFromProgID(L"StorejoinerHarness.NoSuchClass", &clsid), S_OK);
}

}  // namespace
