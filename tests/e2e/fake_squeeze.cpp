// A stand-in for libsqueeze.so whose buffers are never ready.
#include "squeeze.h"

extern "C" {

int32_t alb(void) {
    return 0;
}

int32_t cf(const char*, const char*, int32_t) {
    return SQUEEZE_NOT_READY;
}

int32_t dcf(const char*, const char*, int32_t) {
    return SQUEEZE_NOT_READY;
}

void dalb(void) {}
}
