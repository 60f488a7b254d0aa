#pragma once

#include <windows.h>

#include <cstddef>

// Handlers for run-time errors, installed at start. Only two of them take
// effect in this GCC build: a failing allocation throws std::bad_alloc, which
// the catch-all handlers of the workers and the launcher catch, and an
// exception that nothing catches goes to the crash handling.
//
// TranslateSEH and OnInvalidParameter are registered with the C run time but
// never run here: GCC code does not call a structured-exception translator,
// and Wine's C run time calls no invalid-parameter handler. Structured
// exceptions (an access violation, say) therefore reach the crash handling
// directly. OnPureCall is called only by code built with the Windows
// compiler; a pure call in GCC code goes to libstdc++'s handler (which the
// static link leaves as a null slot) and ends in the crash handling too.

// Would turn a structured exception into CSEHException (see above).
void TranslateSEH(unsigned int code, EXCEPTION_POINTERS* pointers);
// Writes "Invalid Parameter Expression:" and the expression to the debugger
// output; throws CSEHException(0xF0000010).
void OnInvalidParameter(const wchar_t* expression, const wchar_t* function, const wchar_t* file,
                        unsigned int line, uintptr_t reserved);
// Throws CSEHException(0xF0000011).
void OnPureCall();
// The allocation-failure handler of operator new: throws std::bad_alloc.
void OnNewFailure();
// Hands an exception that nothing caught to the unhandled-exception filter,
// as the Windows C++ exception code 0xE06D7363, so that it leaves a
// minidump and a crash report.
[[noreturn]] void OnTerminate();

// Installs the handlers.
void InstallErrorHandlers();
