/*
 * utilpack.h - utility library of the desktop program (libutilpack.so): program text,
 * secure overwriting of temporary files, creatable-name test, randomness measure.
 * All integers are 32-bit; paths are NUL-terminated byte strings.
 *
 * Conventions. The library owns the loaded program text (one store per process, replaced by
 * each lt); the caller owns every path, buffer and data pointer, which the library uses during
 * the call only. A NULL path is a bad argument (lt: UTILPACK_LT_BAD_ARGUMENT, overwrite_file: 1,
 * new_file_creatable: 0); gt with a NULL buffer and randomness_measure with NULL data return 0
 * and -1. Results: lt a count above 0 or a UTILPACK_LT_ status; gt a length; overwrite_file 0
 * or a status 1..5; new_file_creatable 1 or 0; randomness_measure 0..1 or -1.
 *
 * ---------------------------------------------------------------------------------------
 * Program-text file
 * ---------------------------------------------------------------------------------------
 * UTF-8 text (a leading byte-order mark is skipped), lines ended by LF or CR LF.
 *   - An empty line, or one holding only spaces and tabs, is ignored.
 *   - A line whose first non-blank character is '#' is a comment and is ignored.
 *   - Every other line is   <entry>.<language>=<text>
 *       entry     decimal, 0..32767 (at most five digits)
 *       language  one digit: 0 English, 1 German, 2 Spanish, 3 Portuguese, 4 Italian,
 *                 5 French, 6 all six languages in one text
 *       text      everything after '=' up to the end of the line, blanks included.
 *                 "\n" stands for a line break and "\\" for a backslash; any other
 *                 backslash sequence makes the line malformed. The text must be valid
 *                 UTF-8, 1..1023 bytes long after unescaping.
 *                 A text of exactly "~" means "no text in this language"; gt hands it to the
 *                 caller unchanged and the caller shows nothing for it.
 *   An entry may list any subset of the languages; a language it does not list has no text.
 *   Lines are numbered from 1, counting every line (comments and blank lines too).
 *
 * Example:
 *     # Main window
 *     24.0=Encrypt message and save to output file
 *     24.1=Nachricht verschlüsseln und in Ausgabedatei speichern
 *     382.0=No key specified.\nSet a key first.
 */
#ifndef UTILPACK_H
#define UTILPACK_H

#include "sealpost_export.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Limits of the program-text file. */
enum {
    UTILPACK_MAX_ENTRY = 32767,
    UTILPACK_LANGUAGES = 7,            /* language indices 0..6 */
    UTILPACK_MAX_TEXT_BYTES = 1023,    /* one text, after unescaping */
    UTILPACK_MAX_TEXTS = 65536,        /* texts in one file */
    UTILPACK_MAX_TOTAL_BYTES = 1048576 /* all texts together */
};

/* Status codes of lt. */
enum {
    UTILPACK_LT_NOTHING = 0,        /* no program text: only comments and blank lines */
    UTILPACK_LT_CANNOT_OPEN = -1,   /* missing, unreadable, or not a regular file */
    UTILPACK_LT_NO_BUFFER = -2,     /* the read buffer could not be obtained */
    UTILPACK_LT_TOO_MUCH = -3,      /* more than UTILPACK_MAX_TEXTS texts or _TOTAL_BYTES bytes */
    UTILPACK_LT_NOT_RECOVERED = -4, /* a line that is neither blank, comment nor a well-formed
                                       entry line (bad number, bad escape, invalid UTF-8) */
    UTILPACK_LT_BAD_ARGUMENT = -5,  /* path missing or flag not 0 */
    UTILPACK_LT_EMPTY_FILE = -6,    /* the file has 0 bytes */
    UTILPACK_LT_READ_ERROR = -7,
    UTILPACK_LT_NO_MEMORY = -8,        /* any other allocation failure */
    UTILPACK_LT_MISSING_BASE = -500,   /* - line: empty text ("=" followed by nothing) */
    UTILPACK_LT_TOO_LONG_BASE = -1000, /* - line: text longer than UTILPACK_MAX_TEXT_BYTES */
    UTILPACK_LT_DUPLICATE_BASE = -1500 /* - line: second text for the same entry and language */
};
/* The missing-string and too-long codes name lines 1..500 only (their ranges would run into
 * the next code otherwise): a fault on a later line is reported as line 500. A duplicate
 * names its true line. */
#define UTILPACK_LT_LINE_LIMIT 500

/*
 * Loads the program-text file at path; flag is reserved and must be 0.
 * Returns the number of texts loaded (above 0), or a status code above. Loading replaces
 * whatever an earlier call loaded; a failed load leaves nothing loaded. The first faulty
 * line ends the load.
 */
SEALPOST_EXPORT int32_t lt(const char* path, int32_t flag);

/*
 * Copies the text of entry in language into buffer as UTF-8 with a terminating NUL and
 * returns its length in bytes. A text longer than size - 1 bytes is cut at the last whole
 * UTF-8 character that fits. Returns 0 (and stores an empty string when size > 0) when
 * nothing is loaded, the entry or language is unknown or has no text, or buffer is NULL.
 * flag is reserved (callers pass 1).
 */
SEALPOST_EXPORT int32_t gt(int32_t entry, int32_t language, char* buffer, int32_t size,
                           int32_t flag);

/*
 * Overwrites the whole content of the regular file at path, in place, with random bytes
 * and forces it to the disk, so that the caller can then delete it.
 *
 * One pass is made whatever passes says (it must be at least 1): on journaling file
 * systems, copy-on-write file systems and flash storage with wear levelling, further passes
 * do not reach the blocks that held the old data any better than the first (see the notes
 * of GNU shred), and on a plain disk one pass of random data already leaves nothing to read.
 *
 * align = 1 with cluster > 0 also overwrites the slack up to the next multiple of cluster
 * bytes (the rest of the last cluster); the file's length is set back afterwards.
 * Symbolic links are not followed and only regular files are written.
 *
 * Returns 0 on success, else: 1 bad argument, 2 cannot open (missing, a link, no
 * permission), 3 not a regular file, 4 write error, 5 the data could not be forced to disk.
 */
SEALPOST_EXPORT int32_t overwrite_file(const char* path, int32_t passes, int32_t align,
                                       int32_t cluster);

/*
 * Returns 1 when a file named path could be created now: no file, folder or link of that
 * name exists, and the folder that would hold it exists and is writable and searchable by
 * this process. Otherwise 0. Has no side effects.
 */
SEALPOST_EXPORT int32_t new_file_creatable(const char* path);

/*
 * How random length bytes at data look, from 0 to 1 (see randomness.h of this project for
 * the measure): random data scores near 1 at every length, text far lower, constant data 0.
 * bins: a power of two 2..256, each byte counted by its top log2(bins) bits (callers pass
 * 64). Returns -1 for no data, length below 1 or invalid bins.
 */
SEALPOST_EXPORT double randomness_measure(const unsigned char* data, int32_t length, int32_t bins);

#ifdef __cplusplus
}
#endif

#endif
