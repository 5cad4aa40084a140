// Stands in for a randomness library of the right name that lacks file_randomness.
extern "C" __attribute__((visibility("default"))) int unrelated_function() {
    return 0;
}
