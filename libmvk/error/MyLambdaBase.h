#pragma once

namespace mylib {

template <typename Result>
class MVK_MyLambdaBase;

// Base of every scope-exit closure. A closure is a class local to the
// function that uses it, named MVK_MyLambda_<tag>: its constructor stores
// what must be released, run() releases it. Closures live on the stack of
// that function and are never deleted through this base; the destructor is
// virtual only so that each local closure class compiles cleanly under
// -Wnon-virtual-dtor.
template <>
class MVK_MyLambdaBase<void> {
public:
    virtual void run() = 0;

protected:
    MVK_MyLambdaBase() = default;
    MVK_MyLambdaBase(const MVK_MyLambdaBase&) = default;
    MVK_MyLambdaBase& operator=(const MVK_MyLambdaBase&) = default;
    virtual ~MVK_MyLambdaBase() = default;
};

} // namespace mylib
