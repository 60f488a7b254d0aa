#include "service/crash/ErrorHandlers.h"

#include <stdlib.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "service/crash/SEHException.h"

namespace {

// What the Windows compiler's run time raises for a C++ exception.
const DWORD UnhandledCppException = 0xE06D7363;

// The run time exports its translator setting under the name the MSVC
// compiler gives it; MinGW's import library lacks it, so it is found by
// name.
template <typename F>
F RunTimeFunction(const char* name)
{
    const HMODULE runTime = GetModuleHandleA("msvcrt.dll");
    return runTime ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(runTime, name))) : nullptr;
}

}  // namespace

void TranslateSEH(unsigned int code, EXCEPTION_POINTERS* pointers)
{
    throw CSEHException(code, pointers);
}

void OnInvalidParameter(const wchar_t* expression, const wchar_t* /*function*/,
                        const wchar_t* /*file*/, unsigned int /*line*/, uintptr_t /*reserved*/)
{
    std::wstring text = L"Invalid Parameter Expression:";
    if (expression)
        text += expression;
    OutputDebugStringW(text.c_str());
    throw CSEHException(ExceptionInvalidParameter);
}

void OnPureCall()
{
    throw CSEHException(ExceptionPureCall);
}

void OnNewFailure()
{
    throw std::bad_alloc();
}

void OnTerminate()
{
    RaiseException(UnhandledCppException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    std::abort();  // not reached: the exception is not continuable
}

void InstallErrorHandlers()
{
    using Translator = void(__cdecl*)(unsigned int, EXCEPTION_POINTERS*);
    if (auto setTranslator = RunTimeFunction<Translator(__cdecl*)(Translator)>("_set_se_translator"))
        setTranslator(TranslateSEH);
    _set_invalid_parameter_handler(OnInvalidParameter);
    _set_purecall_handler(OnPureCall);
    // The C++ run time's own hook: a handler that the C run time called
    // (its new mode) would throw through msvcrt's frames, which GCC's
    // unwinder cannot pass, and the process would end without a report.
    std::set_new_handler(OnNewFailure);
    std::set_terminate(OnTerminate);
}
