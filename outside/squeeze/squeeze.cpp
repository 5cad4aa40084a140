// The C interface of libsqueeze.so (see squeeze.h). Nothing may cross it as an exception.
#include "squeeze.h"

#include "PosixIo.h"
#include "UniqueFd.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zstd.h>

namespace {

// Level 10 with a deeper search (searchLog 6, as level 11) over a smaller hash table (hashLog
// 20 where level 10 takes 22): on the largest message package with real English text (Debian's
// licence texts, manual pages, changelogs) 0.2 to 0.7 % smaller than plain level 10 and 5 to 30 %
// less processor time; the same size on office-like files (a .docx, PDFs) and random bytes, and
// there 20 to 60 % less time (bench/compression_table.sh). On the benchmarks' word-list text it
// is 1.8 % smaller and takes some 12 % more. gzip -9 makes 1.1 to 3.3 times as much of the
// English text. Only the encoder's search changes: the frames are as before.
constexpr int kLevel = 10;
constexpr int kSearchLog = 6;
constexpr int kHashLog = 20;
// Two workers compress jobs of 1 MiB side by side, each seeing the end of the job before it:
// the largest package then takes some 60 to 75 % of the time on two cores, for up to 0.2 %
// more bytes (still fewer than plain level 10) and about 7 MB more memory. The frames are the
// same for any number of workers; a zstd built without threads refuses the setting.
constexpr int kWorkers = 2;
constexpr int kJobBytes = 1 << 20;
// Frames whose window exceeds 128 MiB are refused when expanding.
constexpr int kWindowLogMax = 27;
constexpr std::uint32_t kFrameMagic = 0xFD2FB528u;
// A compressed file starts with a skippable frame of random bytes, of a random length, that
// expansion passes over: two compressions of the same file then differ from their first byte
// on and in their length, so that the files made from them cannot be matched to each other.
constexpr std::uint32_t kSaltMagic = 0x184D2A5Eu; // one of zstd's skippable frame numbers
constexpr std::size_t kShortestSalt = 16;
constexpr std::size_t kLongestSalt = kShortestSalt + 255;
constexpr std::size_t kSaltHeaderBytes = 8;

std::uint32_t LittleEndian32(const char* data) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(data[i]);
    return value;
}

// Fills buffer with bytes from the system's cryptographic source.
// The salt frame: magic, length and random bytes, in frame; returns its size, 0 when the
// random source fails.
std::size_t MakeSaltFrame(char (&frame)[kSaltHeaderBytes + kLongestSalt]) {
    unsigned char extra = 0;
    if (outside::FillRandom(&extra, 1) != 0) return 0;
    const std::size_t length = kShortestSalt + extra;
    const std::uint32_t fields[2] = {kSaltMagic, static_cast<std::uint32_t>(length)};
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < 4; ++i) frame[4 * f + i] = static_cast<char>(fields[f] >> (8 * i));
    return outside::FillRandom(frame + kSaltHeaderBytes, length) == 0 ? kSaltHeaderBytes + length
                                                                      : 0;
}

// Bytes of a salt frame at the start of data, or 0 where there is none (files made before the
// salt was added have none and expand as before).
std::size_t SaltFrameLength(const char* data, std::size_t length) {
    if (length < kSaltHeaderBytes || LittleEndian32(data) != kSaltMagic) return 0;
    const std::size_t salt = LittleEndian32(data + 4);
    if (salt < kShortestSalt || salt > kLongestSalt || length < kSaltHeaderBytes + salt) return 0;
    return kSaltHeaderBytes + salt;
}

struct CCtxFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// What alb prepares and dalb releases: the interface carries no handle, so it lives in
// the library for as long as the library is loaded.
struct Contexts {
    std::mutex mutex;
    std::unique_ptr<ZSTD_CCtx, CCtxFree> compressor;
    std::unique_ptr<ZSTD_DCtx, DCtxFree> expander;
};

Contexts& State() {
    static Contexts contexts;
    return contexts;
}

using outside::ReadFull;

// The system's reason for the latest source or destination error of this thread, handed to the
// caller in errno when cf or dcf returns: clean-up after the failure must not lose it.
thread_local int lastSystemError = 0;

int32_t SystemFailure(int32_t code) {
    lastSystemError = errno != 0 ? errno : EIO;
    return code;
}

// The source: a regular file, opened for reading.
class Source {
  public:
    int32_t open(const char* path) {
        if (path == nullptr || *path == '\0') return SQUEEZE_BAD_ARGUMENT;
        // O_NONBLOCK keeps a FIFO from stalling the open; only regular files are read.
        fd_ = outside::UniqueFd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (fd_.get() < 0 || ::fstat(fd_.get(), &info_) != 0 || !S_ISREG(info_.st_mode))
            return SystemFailure(SQUEEZE_SOURCE_ERROR);
        return SQUEEZE_OK;
    }
    int fd() const { return fd_.get(); }
    const struct stat& info() const { return info_; }

  private:
    outside::UniqueFd fd_;
    struct stat info_ {};
};

// The destination: created or truncated, and removed again unless commit() succeeds.
class Destination {
  public:
    Destination() = default;
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;
    ~Destination() {
        if (!committed_) discard();
    }

    int32_t open(const char* path, const struct stat& source) {
        if (path == nullptr || *path == '\0') return SQUEEZE_BAD_ARGUMENT;
        path_ = path;
        // Create it, or open what is there (a few tries if the name comes and goes).
        for (int attempt = 0; attempt < 3 && fd_.get() < 0; ++attempt) {
            fd_ = outside::UniqueFd(::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (fd_.get() >= 0 || errno != EEXIST) break;
            fd_ = outside::UniqueFd(::open(path, O_WRONLY | O_CLOEXEC));
            if (fd_.get() < 0 && errno != ENOENT) break;
        }
        if (fd_.get() < 0 || ::fstat(fd_.get(), &info_) != 0)
            return fail(SQUEEZE_DESTINATION_ERROR);
        // Writing over the source would destroy it before it is read.
        if (info_.st_dev == source.st_dev && info_.st_ino == source.st_ino) {
            fd_.close();
            return SQUEEZE_BAD_ARGUMENT;
        }
        regular_ = S_ISREG(info_.st_mode);
        owned_ = true;
        if (regular_ && ::ftruncate(fd_.get(), 0) != 0) return fail(SQUEEZE_DESTINATION_ERROR);
        return SQUEEZE_OK;
    }

    bool write(const void* data, std::size_t length) {
        const int error = outside::WriteAll(fd_.get(), data, length);
        if (error == 0) return true;
        errno = error;
        SystemFailure(SQUEEZE_DESTINATION_ERROR);
        return false;
    }

    int32_t commit() {
        if (const int error = fd_.close(); error != 0) {
            errno = error;
            return fail(SQUEEZE_DESTINATION_ERROR);
        }
        committed_ = true;
        return SQUEEZE_OK;
    }

  private:
    int32_t fail(int32_t code) {
        SystemFailure(code);
        discard();
        return code;
    }

    // Removes a regular file this call created or truncated; any other kind of file
    // (a device, a FIFO) is left where it is.
    void discard() {
        if (owned_ && regular_ && fd_.get() >= 0) {
            // Empty it first, so no partial data survives even if the name now is elsewhere.
            (void)::ftruncate(fd_.get(), 0);
            struct stat now {};
            if (::lstat(path_, &now) == 0 && now.st_dev == info_.st_dev &&
                now.st_ino == info_.st_ino)
                ::unlink(path_);
        }
        fd_.close();
        owned_ = false;
    }

    outside::UniqueFd fd_;
    const char* path_ = nullptr;
    struct stat info_ {};
    bool regular_ = false;
    bool owned_ = false;
    bool committed_ = false;
};

int32_t Compress(ZSTD_CCtx* cctx, const char* source, const char* destination) {
    Source in;
    if (const int32_t code = in.open(source)) return code;
    Destination out;
    if (const int32_t code = out.open(destination, in.info())) return code;

    // One frame with its content size and a checksum of the content; the pledged size
    // also makes a source that changes while it is read fail instead of passing unnoticed.
    ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
    if (ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, kLevel)) ||
        ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_searchLog, kSearchLog)) ||
        ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_hashLog, kHashLog)) ||
        ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1)) ||
        ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1)) ||
        ZSTD_isError(
            ZSTD_CCtx_setPledgedSrcSize(cctx, static_cast<unsigned long long>(in.info().st_size))))
        return SQUEEZE_DATA_ERROR;
    if (!ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_nbWorkers, kWorkers)))
        (void)ZSTD_CCtx_setParameter(cctx, ZSTD_c_jobSize, kJobBytes);

    char salt[kSaltHeaderBytes + kLongestSalt];
    const std::size_t saltBytes = MakeSaltFrame(salt);
    if (saltBytes == 0) return SQUEEZE_DATA_ERROR;
    if (!out.write(salt, saltBytes)) return SQUEEZE_DESTINATION_ERROR;

    std::vector<char> inBuffer(ZSTD_CStreamInSize());
    std::vector<char> outBuffer(ZSTD_CStreamOutSize());
    for (;;) {
        const ssize_t got = ReadFull(in.fd(), inBuffer.data(), inBuffer.size());
        if (got < 0) return SystemFailure(SQUEEZE_SOURCE_ERROR);
        const ZSTD_EndDirective mode = got == 0 ? ZSTD_e_end : ZSTD_e_continue;
        ZSTD_inBuffer input{inBuffer.data(), static_cast<std::size_t>(got), 0};
        bool done = false;
        while (!done) {
            ZSTD_outBuffer output{outBuffer.data(), outBuffer.size(), 0};
            const std::size_t left = ZSTD_compressStream2(cctx, &output, &input, mode);
            if (ZSTD_isError(left)) return SQUEEZE_DATA_ERROR;
            if (!out.write(outBuffer.data(), output.pos)) return SQUEEZE_DESTINATION_ERROR;
            done = mode == ZSTD_e_end ? left == 0 : input.pos == input.size;
        }
        if (got == 0) break;
    }
    return out.commit();
}

// The frame header must be one that cf writes: a zstd frame that records its content size
// and carries a content checksum. Returns the content size, or false.
bool ReadHeader(const char* data, std::size_t length, unsigned long long& contentSize) {
    if (length < 5) return false;
    const std::uint32_t magic = LittleEndian32(data);
    const auto descriptor = static_cast<unsigned char>(data[4]);
    const bool checksum = (descriptor & 0x04) != 0;
    if (magic != kFrameMagic || !checksum) return false;
    contentSize = ZSTD_getFrameContentSize(data, length);
    return contentSize != ZSTD_CONTENTSIZE_UNKNOWN && contentSize != ZSTD_CONTENTSIZE_ERROR;
}

int32_t Expand(ZSTD_DCtx* dctx, const char* source, const char* destination,
               unsigned long long largest) {
    Source in;
    if (const int32_t code = in.open(source)) return code;
    Destination out;
    if (const int32_t code = out.open(destination, in.info())) return code;

    ZSTD_DCtx_reset(dctx, ZSTD_reset_session_and_parameters);
    if (ZSTD_isError(ZSTD_DCtx_setParameter(dctx, ZSTD_d_windowLogMax, kWindowLogMax)))
        return SQUEEZE_DATA_ERROR;

    std::vector<char> inBuffer(ZSTD_DStreamInSize());
    std::vector<char> outBuffer(ZSTD_DStreamOutSize());
    ssize_t got = ReadFull(in.fd(), inBuffer.data(), inBuffer.size());
    if (got < 0) return SystemFailure(SQUEEZE_SOURCE_ERROR);
    const std::size_t salt = SaltFrameLength(inBuffer.data(), static_cast<std::size_t>(got));
    unsigned long long contentSize = 0;
    if (!ReadHeader(inBuffer.data() + salt, static_cast<std::size_t>(got) - salt, contentSize))
        return SQUEEZE_DATA_ERROR;
    // A file that claims more than the caller can use is refused before anything is written.
    if (largest > 0 && contentSize > largest) return SQUEEZE_DATA_ERROR;

    unsigned long long produced = 0;
    bool frameDone = false;
    std::size_t skip = salt;
    while (got > 0) {
        // Anything after the one frame means the file is not what cf wrote.
        if (frameDone) return SQUEEZE_DATA_ERROR;
        ZSTD_inBuffer input{inBuffer.data(), static_cast<std::size_t>(got), skip};
        skip = 0;
        for (;;) {
            ZSTD_outBuffer output{outBuffer.data(), outBuffer.size(), 0};
            const std::size_t hint = ZSTD_decompressStream(dctx, &output, &input);
            if (ZSTD_isError(hint)) return SQUEEZE_DATA_ERROR;
            if (!out.write(outBuffer.data(), output.pos)) return SQUEEZE_DESTINATION_ERROR;
            produced += output.pos;
            // Never more than the frame said it holds, whatever the data that follows claims.
            if (produced > contentSize) return SQUEEZE_DATA_ERROR;
            if (hint == 0) {
                frameDone = true;
                break;
            }
            // A full output buffer may leave data inside the decoder: ask again.
            if (input.pos == input.size && output.pos < output.size) break;
        }
        if (frameDone && input.pos < input.size) return SQUEEZE_DATA_ERROR;
        got = ReadFull(in.fd(), inBuffer.data(), inBuffer.size());
        if (got < 0) return SystemFailure(SQUEEZE_SOURCE_ERROR);
    }
    // A frame cut short never reports its end.
    if (!frameDone || produced != contentSize) return SQUEEZE_DATA_ERROR;
    return out.commit();
}

// The result, with errno set to the system's reason after a source or destination error.
int32_t WithSystemError(int32_t result) {
    if ((result == SQUEEZE_SOURCE_ERROR || result == SQUEEZE_DESTINATION_ERROR) &&
        lastSystemError != 0)
        errno = lastSystemError;
    return result;
}

} // namespace

extern "C" int32_t alb(void) {
    try {
        Contexts& state = State();
        const std::lock_guard lock(state.mutex);
        if (!state.compressor) state.compressor.reset(ZSTD_createCCtx());
        if (!state.expander) state.expander.reset(ZSTD_createDCtx());
        if (state.compressor && state.expander) return 1;
        state.compressor.reset();
        state.expander.reset();
        return 0;
    } catch (...) {
        return 0;
    }
}

extern "C" void dalb(void) {
    try {
        Contexts& state = State();
        const std::lock_guard lock(state.mutex);
        state.compressor.reset();
        state.expander.reset();
    } catch (...) {
    }
}

extern "C" int32_t cf(const char* source, const char* destination, int32_t /*flag*/) {
    try {
        Contexts& state = State();
        const std::lock_guard lock(state.mutex);
        if (!state.compressor) return SQUEEZE_NOT_READY;
        lastSystemError = 0;
        const int32_t result = Compress(state.compressor.get(), source, destination);
        return WithSystemError(result);
    } catch (...) {
        return SQUEEZE_DATA_ERROR;
    }
}

extern "C" int32_t dcf(const char* source, const char* destination, int32_t flag) {
    try {
        Contexts& state = State();
        const std::lock_guard lock(state.mutex);
        if (!state.expander) return SQUEEZE_NOT_READY;
        if (flag < 0) return SQUEEZE_BAD_ARGUMENT;
        lastSystemError = 0;
        const int32_t result = Expand(state.expander.get(), source, destination,
                                      static_cast<unsigned long long>(flag));
        return WithSystemError(result);
    } catch (...) {
        return SQUEEZE_DATA_ERROR;
    }
}
