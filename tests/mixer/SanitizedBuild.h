// Whether the test program is built with a sanitizer: GCC says so by its
// macros, clang through __has_feature alone.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define JINGLER_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define JINGLER_SANITIZED_BUILD 1
#endif
#endif
#ifndef JINGLER_SANITIZED_BUILD
#define JINGLER_SANITIZED_BUILD 0
#endif
