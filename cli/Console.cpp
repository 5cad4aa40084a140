#include "Console.h"

#include "FileProc.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

bool WriteText(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) ==
                         std::size_t(bytes.size());
    return std::fflush(stream) == 0 && written && std::ferror(stream) == 0;
}

bool ReadAtMost(int fd, qint64 limit, QByteArray& data, QString& failure) {
    constexpr qint64 kChunk = 64 * 1024;
    data.clear();
    while (data.size() < limit) {
        const qint64 want = std::min(kChunk, limit - data.size());
        const qsizetype before = data.size();
        data.resize(before + want);
        const ssize_t n = ::read(fd, data.data() + before, std::size_t(want));
        if (n < 0 && errno == EINTR) {
            data.resize(before);
            continue;
        }
        if (n < 0) {
            failure = SystemErrorText(errno);
            data.clear();
            return false;
        }
        data.resize(before + n);
        if (n == 0) break;
    }
    return true;
}
