/*
 * Builds the dispatch exception from an error code or from an Automation exception record, copying
 * the record's texts so they outlive it.
 */
#include "frame/dispatch_error.h"

#include <cstdio>

namespace {

std::string CodeText(HRESULT code) {
    char text[32];
    std::snprintf(text, sizeof text, "dispatch call failed: 0x%08lX", static_cast<unsigned long>(code));
    return text;
}

// A null BSTR gives an empty text; the length comes from the BSTR rather than a terminator.
std::wstring Copy(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

}  // namespace

CDispatchException::CDispatchException(HRESULT scError) : m_scError(scError), m_strWhat(CodeText(scError)) {}

// A zero scode in the record falls back to DISP_E_EXCEPTION, so m_scError is never S_OK here.
CDispatchException::CDispatchException(const EXCEPINFO& info)
    : m_scError(info.scode != 0 ? info.scode : DISP_E_EXCEPTION),
      m_wCode(info.wCode),
      m_strSource(Copy(info.bstrSource)),
      m_strDescription(Copy(info.bstrDescription)),
      m_strWhat(CodeText(m_scError)) {}
