/*
 * Starts worker threads through _beginthreadex. Each thread gets a heap CWinThread that carries
 * the procedure and its argument to Start, which runs them on the new thread and then deletes the
 * object unless auto-delete was turned off.
 */
#include "frame/thread.h"

#include <process.h>

CWinThread::~CWinThread() {
    if (m_hThread) ::CloseHandle(m_hThread);
}

unsigned __stdcall CWinThread::Start(void* self) {
    auto* thread = static_cast<CWinThread*>(self);
    UINT exitCode = thread->m_pfnThreadProc(thread->m_pThreadParams);
    // The exit code is kept in a local because deleting the object also closes its handle through
    // the destructor.
    if (thread->m_bAutoDelete) delete thread;
    return exitCode;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES security) {
    auto* thread = new CWinThread;
    thread->m_pfnThreadProc = proc;
    thread->m_pThreadParams = param;
    // Made suspended so that the object is complete before the procedure can end and delete it.
    unsigned id = 0;
    auto handle = reinterpret_cast<HANDLE>(
        ::_beginthreadex(security, stackSize, &CWinThread::Start, thread, CREATE_SUSPENDED, &id));
    if (!handle) {
        delete thread;
        return nullptr;
    }
    thread->m_hThread = handle;
    thread->m_nThreadID = id;
    ::SetThreadPriority(handle, priority);
    // The priority is set while the thread is still suspended, so the procedure runs at it from
    // its start.
    if (!(flags & CREATE_SUSPENDED)) ::ResumeThread(handle);
    return thread;
}
