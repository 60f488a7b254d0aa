// Keeps the library loaded while threads of its own run.
//
// A thread that runs the library's code must end before the library is
// unmapped, and a FreeLibrary cannot wait for one: unloading runs under the
// loader lock, which an ending thread needs too. So from Init until DeInit
// has ended the library's threads it holds one reference to its own module;
// a host that unloads it without DeInit leaves it loaded instead of hanging.
#pragma once

// Takes the reference unless it is held. Safe to call repeatedly.
void pinLibrary();
// Gives it back when held. The caller's own reference keeps the module
// loaded until the caller returns into it.
void unpinLibrary();
