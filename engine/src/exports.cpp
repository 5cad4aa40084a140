// The six exported C functions of libtumbler.so.
#include "engine.h"
#include "tumbler.h"

extern "C" {

// Returns 1 only when every engine buffer was allocated; on any failure the engine frees them all
// again and 0 comes back.
int32_t allocate_buffers(void) {
    return tumbler::allocate_buffers() ? 1 : 0;
}

void deallocate_buffers(void) {
    tumbler::deallocate_buffers();
}

int32_t operation_initialization(const void* key, int32_t direction, int32_t seed_value,
                                 int32_t dummy) {
    // The engine would read 64 bytes from it: without a key there is nothing to seed.
    if (key == nullptr) return 0;
    return tumbler::operation_initialization(key, direction, seed_value, dummy);
}

// A null path gets the same code as a path that cannot be opened on that side, so callers handle
// both cases alike.
int32_t encrypt_file(const char* input_path, const char* output_path) {
    if (input_path == nullptr) return TUMBLER_ERR_INPUT_MISSING;
    if (output_path == nullptr) return TUMBLER_ERR_OUTPUT_OPEN;
    return tumbler::encrypt_file(input_path, output_path);
}

int32_t decrypt_file(const char* input_path, const char* output_path) {
    if (input_path == nullptr) return TUMBLER_ERR_INPUT_MISSING;
    if (output_path == nullptr) return TUMBLER_ERR_OUTPUT_OPEN;
    return tumbler::decrypt_file(input_path, output_path);
}

// Null bytes count as text only when length is 0; the bool becomes 1 or 0 for C callers.
int32_t key_is_text(const void* bytes, int32_t length) {
    return tumbler::key_is_text(static_cast<const std::uint8_t*>(bytes), length) ? 1 : 0;
}
}
