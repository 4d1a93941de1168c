#pragma once
// Marks a function as part of a shared library's public interface. Shared libraries are built
// with hidden visibility, so only functions carrying this mark are exported.

#if defined(__GNUC__) || defined(__clang__)
#define QM_EXPORT __attribute__((visibility("default")))
#else
#define QM_EXPORT
#endif

#ifdef __cplusplus
#define QM_EXTERN_C_BEGIN extern "C" {
#define QM_EXTERN_C_END }
#else
#define QM_EXTERN_C_BEGIN
#define QM_EXTERN_C_END
#endif
