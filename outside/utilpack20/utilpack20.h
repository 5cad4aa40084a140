/*
 * utilpack20.h - randomness measure of a whole file (libutilpack20.so).
 *
 * The cipher engine loads this library by name when a decryption fails part-way, to decide
 * whether the partial output is worth keeping: output under a wrong key looks random.
 *
 * Conventions. The caller owns the path, read during the call only; the library keeps
 * nothing between calls. A NULL path gives -1. The one result is a measure above 0 up to 1,
 * or -1.
 */
#ifndef UTILPACK20_H
#define UTILPACK20_H

#include "sealpost_export.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * How random the content of the file at path looks, from just above 0 (constant, or plainly
 * structured like text) to 1 (indistinguishable from random bytes by its symbol and pair
 * statistics). A file that was measured never gives 0 or less.
 * bins: a power of two from 2 to 256; each byte counts by its top log2(bins) bits
 * (256 = whole bytes). The file is streamed, so its size does not matter for memory.
 * Returns -1 when bins is invalid, the file is empty, is not a regular file, or cannot be
 * opened or read.
 */
SEALPOST_EXPORT double file_randomness(const char* path, int32_t bins);

#ifdef __cplusplus
}
#endif

#endif
