// The failure that a late-bound dispatch call raises: the error code of the call, and for
// DISP_E_EXCEPTION the exception information that the called object filled in.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

class CDispatchException : public std::exception {
public:
    explicit CDispatchException(HRESULT scError);
    // Takes over nothing: the caller still frees the record's strings.
    explicit CDispatchException(const EXCEPINFO& info);

    const char* what() const noexcept override { return m_strWhat.c_str(); }

    HRESULT m_scError = S_OK;      // the call's code, or the object's own code for DISP_E_EXCEPTION
    WORD m_wCode = 0;              // the object's error number, when it gave one
    std::wstring m_strSource;      // the object's source text
    std::wstring m_strDescription; // the object's description text

private:
    std::string m_strWhat;
};
