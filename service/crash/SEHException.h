#pragma once

#include <windows.h>

#include <exception>
#include <string>

// The program's own exception codes, thrown by the error handlers.
enum : unsigned int {
    ExceptionInvalidParameter = 0xF0000010,
    ExceptionPureCall = 0xF0000011,
    ExceptionNoEnoughMemory = 0xF0000012,
    ExceptionVeh = 0xF0000013,
};

// A run-time error turned into a C++ exception: its code, its name, and for
// a structured exception a copy of its record and processor context.
class CSEHException : public std::exception {
public:
    explicit CSEHException(unsigned int code);
    CSEHException(unsigned int code, const EXCEPTION_POINTERS* pointers);
    ~CSEHException() override;

    // The name of the code, such as "EXCEPTION_ACCESS_VIOLATION".
    const char* what() const noexcept override;
    virtual unsigned int Code() const;
    virtual unsigned int GetCode() const;
    virtual void SetCode(unsigned int code);
    virtual void SetName(const std::string& name);
    // The constant's name for the 20 standard codes and the program's own
    // four; "UNKNOW_ERROR" for any other.
    virtual std::string GetExceptionName(unsigned int code) const;

    const EXCEPTION_RECORD& Record() const { return record_; }
    const CONTEXT& Context() const { return context_; }

private:
    unsigned int code_;
    EXCEPTION_RECORD record_{};
    CONTEXT context_{};
    std::string name_;
};
