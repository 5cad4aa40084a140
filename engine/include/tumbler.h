/*
 * tumbler.h - the C interface of the Tumbler cipher engine (libtumbler.so).
 *
 * The engine encrypts and decrypts whole files under a 64-byte key. It keeps one
 * process-wide state and serves one operation at a time, on one thread.
 *
 * Calling order for every file operation:
 *
 *     allocate_buffers()                      stop if it returns 0
 *     operation_initialization(key, ...)      seeds the generators from the key
 *     encrypt_file(in, out)  or  decrypt_file(in, out)
 *     deallocate_buffers()
 *
 * Conventions. The engine owns its buffers and its one state; the caller owns the key bytes
 * and the path strings, which the engine reads during the call only (the key is copied) and
 * never keeps. A NULL key makes operation_initialization do nothing; a NULL input path gives
 * TUMBLER_ERR_INPUT_MISSING and a NULL output path TUMBLER_ERR_OUTPUT_OPEN; key_is_text takes
 * NULL only with length 0. allocate_buffers and key_is_text answer 1 or 0; the file functions
 * return 0 or one of the negative codes below; nothing else is ever returned.
 *
 * A file function called without allocated buffers returns TUMBLER_ERR_NOT_ALLOCATED.
 * Ciphertext is byte-identical with every other implementation of the Tumbler cipher:
 * the same key, input and seed_value give the same file.
 *
 * Result codes of encrypt_file and decrypt_file (0 is success), with the output file
 * that each leaves behind:
 *
 *   code      function  meaning                                   output file afterwards
 *   -3        both      input file does not exist                 not written
 *   -4        both      input cannot be opened for another reason not written
 *   -5        both      output cannot be created or opened        not written
 *   -6        encrypt   read error on the input                   deleted
 *   -6        decrypt   read error on the input                   deleted (the partial output
 *                                                                 was empty or looked random)
 *   -7        encrypt   write error other than a full device,     deleted
 *                       or forcing the data to disk failed
 *   -7        decrypt   write or flush error                      deleted (as for -6)
 *   -8        decrypt   a record's hidden length is above 10232   deleted (as for -6)
 *                       (wrong key or damaged file)
 *   -9        encrypt   the device is full                        deleted
 *   -16       decrypt   read error on the input                   partial output kept
 *                                                                 (it did not look random)
 *   -17       decrypt   write or flush error                      partial output kept
 *   -18       decrypt   a record's hidden length is above 10232   partial output kept
 *   -21..-29  decrypt   1 to 9 bad blocks (-20 - count);          kept, each bad block
 *                       decryption stops at the ninth             between markers
 *   -100      decrypt   the file was written in dummy mode        deleted if empty or
 *                                                                 random-looking
 *   -101      both      called without allocate_buffers           not written
 *
 * "Deleted" only ever removes the regular file that the call itself created or truncated;
 * an output that is a device or any other kind of file is never removed.
 * Paths are plain zero-terminated byte strings of any length the system accepts.
 */
#ifndef TUMBLER_H
#define TUMBLER_H

#include "sealpost_export.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    TUMBLER_OK = 0,
    TUMBLER_ERR_INPUT_MISSING = -3,
    TUMBLER_ERR_INPUT_OPEN = -4,
    TUMBLER_ERR_OUTPUT_OPEN = -5,
    TUMBLER_ERR_READ = -6,
    TUMBLER_ERR_WRITE = -7,
    TUMBLER_ERR_BAD_LENGTH = -8,
    TUMBLER_ERR_DEVICE_FULL = -9,
    TUMBLER_ERR_READ_KEPT = -16,
    TUMBLER_ERR_WRITE_KEPT = -17,
    TUMBLER_ERR_BAD_LENGTH_KEPT = -18,
    TUMBLER_ERR_BAD_BLOCKS_1 = -21, /* -20 - count, down to -29 */
    TUMBLER_ERR_BAD_BLOCKS_9 = -29,
    TUMBLER_ERR_DUMMY = -100,
    TUMBLER_ERR_NOT_ALLOCATED = -101
};

/* Obtains the engine's zero-filled block buffers and dictionary tables.
 * Returns 1 on success, 0 when memory ran out (nothing is left allocated). */
SEALPOST_EXPORT int32_t allocate_buffers(void);

/* Zeroes and releases what allocate_buffers obtained, and zeroes the engine's copy of the key
 * and the generator states (operation_initialization seeds them afresh before every
 * operation). Calling it again, or without allocated buffers, is harmless. */
SEALPOST_EXPORT void deallocate_buffers(void);

/* Seeds the generators from the 64 bytes at key. direction (1 encrypt, 0 decrypt) is stored
 * and never read; seed_value (callers pass a file length) varies only the random filler;
 * dummy nonzero makes encrypt_file write decoy blocks that decrypt_file refuses with -100.
 * Returns a value of no meaning. Call it before every file operation. */
SEALPOST_EXPORT int32_t operation_initialization(const void* key, int32_t direction,
                                                 int32_t seed_value, int32_t dummy);

/* Encrypts input_path into output_path (created or truncated). Returns 0 or a code above. */
SEALPOST_EXPORT int32_t encrypt_file(const char* input_path, const char* output_path);

/* Decrypts input_path into output_path (created or truncated). Returns 0 or a code above. */
SEALPOST_EXPORT int32_t decrypt_file(const char* input_path, const char* output_path);

/* Returns 1 when the length bytes at bytes are an acceptable text key: printable 8-bit text
 * (32..168) on at most four lines joined by CR LF (a lone CR may end it), optionally followed
 * by zero padding; otherwise 0. A length of 0 gives 1. */
SEALPOST_EXPORT int32_t key_is_text(const void* bytes, int32_t length);

#ifdef __cplusplus
}
#endif

#endif /* TUMBLER_H */
