#pragma once

#include "libmvk/error/MyLambdaBase.h"

namespace mylib {

// Runs a scope-exit closure exactly once, when the guard's scope ends,
// whether normally or by an exception. Declare it right after taking the
// resource the closure releases:
//
//     MVK_MyLambda_1fre release(printer);
//     mylib::MyLambdaGuard guard(&release);
class MyLambdaGuard {
public:
    explicit MyLambdaGuard(MVK_MyLambdaBase<void>* closure) : closure_(closure) {}

    ~MyLambdaGuard()
    {
        if (!done_) {
            closure_->run();
            done_ = true;
        }
    }

    MyLambdaGuard(const MyLambdaGuard&) = delete;
    MyLambdaGuard& operator=(const MyLambdaGuard&) = delete;

private:
    bool done_ = false;
    MVK_MyLambdaBase<void>* closure_;
};

} // namespace mylib
