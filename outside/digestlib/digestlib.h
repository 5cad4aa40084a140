/*
 * digestlib.h - MD5 (RFC 1321) with a context record that the caller owns.
 *
 *     MD5Context2 c;
 *     MD5Init2(&c);
 *     MD5Update2(&c, data, length);   any number of times
 *     MD5Final2(digest, &c);          writes 16 bytes and releases what Init obtained
 *
 * Conventions. The caller owns the context record and the data; the library owns the digest
 * state the record points to, from Init until Final releases it. A NULL context makes Init
 * return 0, Update do nothing and Final write 16 zero bytes; a NULL digest is not written.
 * Init returns 1 or 0; Update and Final return nothing.
 *
 * The record is opaque to the caller; Final must follow every successful Init.
 * An update that cannot be taken (negative length, NULL data with a length) spoils the
 * digest on purpose: Final then writes 16 zero bytes, which will not match the true digest.
 */
#ifndef DIGESTLIB_H
#define DIGESTLIB_H

#include "sealpost_export.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MD5Context2 {
    void* state; /* the library's digest state, from Init until Final */
} MD5Context2;

/* Returns 1 when the context is ready, 0 when it could not be set up. */
SEALPOST_EXPORT int32_t MD5Init2(MD5Context2* context);
SEALPOST_EXPORT void MD5Update2(MD5Context2* context, const void* data, int32_t length);
SEALPOST_EXPORT void MD5Final2(unsigned char digest[16], MD5Context2* context);

#ifdef __cplusplus
}
#endif

#endif
