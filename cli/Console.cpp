#include "Console.h"

#include "PosixIo.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

bool WriteText(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) ==
                         std::size_t(bytes.size());
    return std::fflush(stream) == 0 && written && std::ferror(stream) == 0;
}

IoResult ReadAtMost(int fd, qint64 limit, QByteArray& data) {
    data.resize(std::max<qint64>(limit, 0));
    const ssize_t got = outside::ReadFull(fd, data.data(), std::size_t(data.size()));
    if (got < 0) {
        const int error = errno;
        data.fill('\0');
        data.clear();
        return IoResult::FromErrno(error);
    }
    data.truncate(got);
    return {};
}
