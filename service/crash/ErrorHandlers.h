#pragma once

#include <windows.h>

#include <cstddef>

// Handlers that turn run-time errors into exceptions, which the catch-all
// handlers of the workers and the launcher then catch.

// Structured exceptions of the installing thread become CSEHException.
void TranslateSEH(unsigned int code, EXCEPTION_POINTERS* pointers);
// Writes "Invalid Parameter Expression:" and the expression to the debugger
// output; throws CSEHException(0xF0000010).
void OnInvalidParameter(const wchar_t* expression, const wchar_t* function, const wchar_t* file,
                        unsigned int line, uintptr_t reserved);
// Throws CSEHException(0xF0000011).
void OnPureCall();
// Throws std::bad_alloc.
int OnNewFailure(size_t size);

// Installs the four handlers, and the allocation mode in which a failing
// malloc calls the allocation-failure handler too.
void InstallErrorHandlers();
