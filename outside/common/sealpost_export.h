/*
 * sealpost_export.h - the export macro of the project's five C libraries (libtumbler,
 * libutilpack, libutilpack20, libsqueeze, libdigestlib). Everything is built hidden by default;
 * SEALPOST_EXPORT marks the functions of a library's C interface, and each library's linker
 * version script keeps exactly those.
 */
#ifndef SEALPOST_EXPORT_H
#define SEALPOST_EXPORT_H

#if defined(__GNUC__)
#define SEALPOST_EXPORT __attribute__((visibility("default")))
#else
#define SEALPOST_EXPORT
#endif

#endif /* SEALPOST_EXPORT_H */
