/*
 * Maps exception codes to readable names and carries a structured exception's record and processor
 * context inside a std::exception. Both constructors look the name up once through
 * GetExceptionName and store it, and what() returns that stored text, so SetCode alone leaves
 * what() with the old name until SetName is also called.
 */
#include "service/crash/SEHException.h"

namespace {

struct CodeName {
    unsigned int code;
    const char* name;
};

// Stringizing keeps the constant's own identifier as the entry's text, and the cast lets the
// Windows status constants sit in the unsigned field without a narrowing error in brace
// initialisation.
#define CODE_NAME(code) {static_cast<unsigned int>(code), #code}
const CodeName CodeNames[] = {
    CODE_NAME(EXCEPTION_ACCESS_VIOLATION),
    CODE_NAME(EXCEPTION_DATATYPE_MISALIGNMENT),
    CODE_NAME(EXCEPTION_BREAKPOINT),
    CODE_NAME(EXCEPTION_SINGLE_STEP),
    CODE_NAME(EXCEPTION_ARRAY_BOUNDS_EXCEEDED),
    CODE_NAME(EXCEPTION_FLT_DENORMAL_OPERAND),
    CODE_NAME(EXCEPTION_FLT_DIVIDE_BY_ZERO),
    CODE_NAME(EXCEPTION_FLT_INEXACT_RESULT),
    CODE_NAME(EXCEPTION_FLT_INVALID_OPERATION),
    CODE_NAME(EXCEPTION_FLT_OVERFLOW),
    CODE_NAME(EXCEPTION_FLT_STACK_CHECK),
    CODE_NAME(EXCEPTION_FLT_UNDERFLOW),
    CODE_NAME(EXCEPTION_INT_DIVIDE_BY_ZERO),
    CODE_NAME(EXCEPTION_INT_OVERFLOW),
    CODE_NAME(EXCEPTION_PRIV_INSTRUCTION),
    CODE_NAME(EXCEPTION_IN_PAGE_ERROR),
    CODE_NAME(EXCEPTION_ILLEGAL_INSTRUCTION),
    CODE_NAME(EXCEPTION_NONCONTINUABLE_EXCEPTION),
    CODE_NAME(EXCEPTION_STACK_OVERFLOW),
    CODE_NAME(EXCEPTION_INVALID_DISPOSITION),
    {ExceptionInvalidParameter, "EXCEPTION_INVALID_PARAMETER"},
    {ExceptionPureCall, "EXCEPTION_PURE_CALL"},
    {ExceptionNoEnoughMemory, "EXCEPTION_NOENOUGH_MEMMORY"},
    {ExceptionVeh, "EXCEPTION_VEH"},
};
#undef CODE_NAME

}  // namespace

CSEHException::CSEHException(unsigned int code) : code_(code), name_(GetExceptionName(code)) {}

CSEHException::CSEHException(unsigned int code, const EXCEPTION_POINTERS* pointers)
    : CSEHException(code)
{
    // Either pointer may be null; a part that is missing keeps the zeroed value from its member
    // initialiser.
    if (pointers && pointers->ExceptionRecord)
        record_ = *pointers->ExceptionRecord;
    if (pointers && pointers->ContextRecord)
        context_ = *pointers->ContextRecord;
}

CSEHException::~CSEHException() = default;

const char* CSEHException::what() const noexcept
{
    return name_.c_str();
}

unsigned int CSEHException::Code() const
{
    return GetCode();
}

unsigned int CSEHException::GetCode() const
{
    return code_;
}

void CSEHException::SetCode(unsigned int code)
{
    code_ = code;
}

void CSEHException::SetName(const std::string& name)
{
    name_ = name;
}

std::string CSEHException::GetExceptionName(unsigned int code) const
{
    // A linear scan where the first match wins; a code not in the table, such as the C++ exception
    // code that OnTerminate raises, falls through to the fallback name.
    for (const CodeName& entry : CodeNames) {
        if (entry.code == code)
            return entry.name;
    }
    return "UNKNOW_ERROR";
}
