// Process-wide state of the port library beyond what drivers need
// (io_driver.h): the reference count, for diagnostics and tests.
#pragma once

// References currently held (zelt_init minus zelt_deinit calls); may be
// negative after unbalanced zelt_deinit calls.
int io_lib_reference_count();
