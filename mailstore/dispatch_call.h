// One IDispatch::Invoke, table-driven: finds the member by identifier and invoke kind, converts
// the arguments as a late-bound caller may pass them, runs the member and stores its result.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <functional>
#include <string>
#include <vector>

namespace mailstore::com {

enum class Kind { Get, Put, Method };

// How one parameter is taken. Opt* may be missing (left out, or the VT_ERROR missing marker).
enum class Param { Text, OptText, Integer, OptInteger, IndexOrName, Object, Bool, OptAny };

struct Arg {
    bool missing = true;
    bool isText = false;  // IndexOrName: a name was passed
    std::wstring text;
    long integer = 0;
    bool flag = false;
    IDispatch* object = nullptr;  // borrowed for the call; null for an empty object argument
};

class Args {
public:
    Args() = default;
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    ~Args();
    const Arg& operator[](size_t i) const { return list_[i]; }
    std::vector<Arg>& list() { return list_; }

private:
    std::vector<Arg> list_;
};

// A member's result: owns one VARIANT until it is handed to the caller.
class Result {
public:
    Result() { VariantInit(&v_); }
    Result(Result&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
    Result& operator=(Result&&) = delete;
    ~Result() { VariantClear(&v_); }

    static Result Text(const std::wstring& text);
    static Result Int(long value);
    static Result Bool(bool value);
    static Result Date(double value);
    static Result Object(IDispatch* owned);  // takes over the reference

    void MoveTo(VARIANT* out);

private:
    VARIANT v_;
};

struct MemberSpec {
    DISPID id;
    Kind kind;
    std::vector<Param> params;
};

// Runs the call. `members` are the object's members; `run` is given the one chosen and the
// converted arguments. A StoreError from `run` becomes DISP_E_EXCEPTION with its text.
HRESULT DispatchCall(const std::vector<const MemberSpec*>& members, DISPID id, WORD flags, DISPPARAMS* params,
                     VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr,
                     const std::function<Result(const MemberSpec&, const Args&)>& run);

// Fills EXCEPINFO for a failure of the library.
void FillException(EXCEPINFO* info, const std::wstring& description);

}  // namespace mailstore::com
