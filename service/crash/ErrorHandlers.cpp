#include "service/crash/ErrorHandlers.h"

#include <stdlib.h>

#include <new>
#include <string>

#include "service/crash/SEHException.h"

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

int OnNewFailure(size_t /*size*/)
{
    throw std::bad_alloc();
}

namespace {

// The run time exports its translator and allocation-failure settings under
// the names the MSVC compiler gives them; MinGW's import library lacks
// them, so they are found by name.
template <typename F>
F RunTimeFunction(const char* name)
{
    const HMODULE runTime = GetModuleHandleA("msvcrt.dll");
    return runTime ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(runTime, name))) : nullptr;
}

}  // namespace

void InstallErrorHandlers()
{
    using Translator = void(__cdecl*)(unsigned int, EXCEPTION_POINTERS*);
    using NewHandler = int(__cdecl*)(size_t);
    if (auto setTranslator = RunTimeFunction<Translator(__cdecl*)(Translator)>("_set_se_translator"))
        setTranslator(TranslateSEH);
    _set_invalid_parameter_handler(OnInvalidParameter);
    _set_purecall_handler(OnPureCall);
    if (auto setNewHandler = RunTimeFunction<NewHandler(__cdecl*)(NewHandler)>("?_set_new_handler@@YAP6AHI@ZP6AHI@Z@Z"))
        setNewHandler(OnNewFailure);
    if (auto setNewMode = RunTimeFunction<int(__cdecl*)(int)>("?_set_new_mode@@YAHH@Z"))
        setNewMode(1);
}
