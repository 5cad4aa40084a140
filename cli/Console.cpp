#include "Console.h"

#include "PosixIo.h"
#include "message/MessageFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string.h>
#include <unistd.h>

bool WriteText(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) ==
                         std::size_t(bytes.size());
    return std::fflush(stream) == 0 && written && std::ferror(stream) == 0;
}

QString VisibleOnTerminal(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool lineBreak =
            c == u'\t' || c == u'\n' || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n');
        if (lineBreak || !IsHiddenOrControlling(c))
            shown += QChar(c);
        else if (c < 0x20 || c == 0x7F)
            shown += QLatin1Char('^') + QChar(char16_t(c ^ 0x40));
        else
            shown += QStringLiteral("<U+%1>").arg(unsigned(c), 4, 16, QLatin1Char('0')).toUpper();
    }
    return shown;
}

namespace {

// The first room for what is read; it doubles whenever the data fills it.
constexpr qint64 kFirstRoom = 64 * 1024;

} // namespace

IoResult ReadAtMost(int fd, qint64 limit, QByteArray& data) {
    // The room grows with what arrives instead of claiming the limit up front: a short text
    // does not take 16 MB, and what a run really uses stays visible to memory tools.
    const qint64 most = std::max<qint64>(limit, 0);
    QByteArray buffer;
    qint64 filled = 0;
    for (;;) {
        if (filled == buffer.size()) {
            if (filled == most) break;
            QByteArray grown(std::min(most, std::max(kFirstRoom, 2 * filled)), Qt::Uninitialized);
            if (filled > 0) std::memcpy(grown.data(), buffer.constData(), std::size_t(filled));
            // The text may be the message: what it outgrows is not freed with it still inside.
            ::explicit_bzero(buffer.data(), std::size_t(buffer.size()));
            buffer.swap(grown);
        }
        const qint64 wanted = buffer.size() - filled;
        const ssize_t got = outside::ReadFull(fd, buffer.data() + filled, std::size_t(wanted));
        if (got < 0) {
            const int error = errno;
            ::explicit_bzero(buffer.data(), std::size_t(buffer.size()));
            data.clear();
            return IoResult::FromErrno(error);
        }
        filled += got;
        if (got < wanted) break; // the end of the input
    }
    buffer.truncate(filled);
    data = std::move(buffer);
    return {};
}
