/*
 * squeeze.h - file compression for the desktop program (libsqueeze.so), over zstd.
 *
 *     if (alb()) {                 prepare the working state
 *         cf(source, packed, 0);   or  dcf(packed, source, 0)
 *         dalb();                  release it
 *     }
 *
 * Conventions. The library owns its working state; the caller owns the path strings, used
 * during the call only. A NULL or empty path gives SQUEEZE_BAD_ARGUMENT. cf and dcf return 0
 * or one of the SQUEEZE_ codes below; alb returns 1 or 0. After SQUEEZE_SOURCE_ERROR or
 * SQUEEZE_DESTINATION_ERROR, errno holds the system's reason (ENOSPC for a full disk).
 *
 * The working state belongs to the library (the interface carries no handle), so one
 * compression or expansion runs at a time. Files are streamed: memory use does not grow with
 * their size. A compressed file is a skippable frame of 16 to 271 random bytes (a salt, so
 * that two compressions of one file differ), then one zstd frame with its content size and a
 * content checksum; dcf accepts that, the same without the salt, and nothing else.
 */
#ifndef SQUEEZE_H
#define SQUEEZE_H

#include "sealpost_export.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of cf and dcf. */
enum {
    SQUEEZE_OK = 0,
    SQUEEZE_NOT_READY = 1,    /* alb was not called, or dalb came since */
    SQUEEZE_BAD_ARGUMENT = 2, /* a path is missing, or source and destination are one file */
    SQUEEZE_SOURCE_ERROR = 3, /* the source cannot be opened or read, or is not a regular file */
    SQUEEZE_DESTINATION_ERROR = 4, /* the destination cannot be created or written */
    SQUEEZE_DATA_ERROR = 5         /* dcf: not a file cf made, or damaged (checksum, length, cut
                                      short, trailing bytes); cf: the compressor failed */
};

/* Prepares a compression and an expansion context. Returns 1 when ready, 0 when not.
 * Calling it again while ready keeps the contexts and returns 1. */
SEALPOST_EXPORT int32_t alb(void);

/* Compresses the whole file at source into destination (created with mode 0600, or
 * truncated). flag is reserved (pass 0). Returns SQUEEZE_OK or a code above (also
 * SQUEEZE_DATA_ERROR when no random salt can be had); on failure a
 * regular destination file is removed, so no partial output is left behind. The source is
 * never changed. */
SEALPOST_EXPORT int32_t cf(const char* source, const char* destination, int32_t flag);

/* Expands a file that cf produced into destination (created with mode 0600, or truncated).
 * flag: the largest expanded size in bytes the caller accepts; a file that would expand to
 * more is refused as damaged before anything is written (0: no limit of the caller's; below
 * 0: SQUEEZE_BAD_ARGUMENT). Returns SQUEEZE_OK, or a code above with no destination file
 * left behind: a file that cf did not make, or one damaged in any way, is refused. Frames that
 * would need a window above 128 MiB are refused, so hostile input cannot claim huge memory. */
SEALPOST_EXPORT int32_t dcf(const char* source, const char* destination, int32_t flag);

/* Releases what alb prepared; does nothing when nothing is prepared. */
SEALPOST_EXPORT void dalb(void);

#ifdef __cplusplus
}
#endif

#endif
