// Detached threads that keep the library loaded while they run.
//
// A host may call QZDeInit or unload the library while such a thread still
// runs the library's code. The thread therefore holds a reference to the
// library's module from before it starts until it has finished, and gives
// it back in the same call that ends the thread, so the code is never
// unmapped under it; an unload during its run takes effect when it ends.
#pragma once

// Runs body(argument) on a new thread that nobody joins. False when no
// thread could be started (body does not run).
bool startPinnedThread(void (*body)(void*), void* argument);
