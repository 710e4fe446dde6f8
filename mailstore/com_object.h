// Base of every object the library hands out: reference counting, IDispatch through a member
// table, and a private interface by which the library recognises its own objects when they come
// back as arguments.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <atomic>
#include <utility>
#include <vector>

#include "mailstore/dispatch_call.h"

namespace mailstore::com {

// QueryInterface with this identifier gives the ObjectBase* of one of our objects (with a reference).
extern const IID IID_MailstoreObject;

// Objects alive in the process and server locks, for DllCanUnloadNow.
extern std::atomic<long> g_liveObjects;
extern std::atomic<long> g_serverLocks;

class ObjectBase : public IDispatch {
public:
    ObjectBase() { ++g_liveObjects; }
    virtual ~ObjectBase() { --g_liveObjects; }
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;

private:
    std::atomic<ULONG> refs_{1};
};

// A member of T: identifier, kind, parameters and the function that answers it.
template <class T>
struct Member : MemberSpec {
    Member(DISPID id, Kind kind, std::vector<Param> params, Result (T::*fn)(const Args&))
        : MemberSpec{id, kind, std::move(params)}, handler(fn) {}
    Result (T::*handler)(const Args&);
};

// T provides `static const std::vector<Member<T>>& Members();`.
template <class T>
class DispatchObject : public ObjectBase {
public:
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excepInfo, UINT* argErr) override {
        static const std::vector<const MemberSpec*> specs = [] {
            std::vector<const MemberSpec*> list;
            for (const auto& m : T::Members()) list.push_back(&m);
            return list;
        }();
        return DispatchCall(specs, id, flags, params, result, excepInfo, argErr,
                            [this](const MemberSpec& spec, const Args& args) {
                                auto handler = static_cast<const Member<T>&>(spec).handler;
                                return (static_cast<T*>(this)->*handler)(args);
                            });
    }
};

// A new object of type T as an owned IDispatch reference.
template <class T, class... A>
IDispatch* New(A&&... args) {
    return new T(std::forward<A>(args)...);
}

// Our object behind a dispatch pointer, or null when it is not one of ours (or not of type T).
template <class T>
T* OwnObject(IDispatch* dispatch) {
    if (!dispatch) return nullptr;
    ObjectBase* base = nullptr;
    if (FAILED(dispatch->QueryInterface(IID_MailstoreObject, reinterpret_cast<void**>(&base))) || !base) return nullptr;
    T* own = dynamic_cast<T*>(base);
    base->Release();  // the caller's argument keeps the object alive for the call
    return own;
}

}  // namespace mailstore::com
