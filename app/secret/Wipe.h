// Wipe: the one way a secret held in memory is overwritten before it is let go, for every kind
// of holder. Qt's strings share their buffers implicitly: writing through a shared one would
// first detach it, wiping a fresh copy and leaving the secret where it was, so a buffer another
// holder still uses is only let go here, and is wiped by whichever holder lets go of it last.
#pragma once

#include "secret/SecretBytes.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <span>
#include <string.h>
#include <string>

// Overwrites bytes that belong to no container, such as a local array.
inline void Wipe(std::span<unsigned char> bytes) {
    if (!bytes.empty()) ::explicit_bzero(bytes.data(), bytes.size());
}

// Each of these leaves its holder empty. Storage the holder alone owns is overwritten in place,
// spare capacity included (a shortened secret leaves its tail there, removing from the front
// leaves room before it), and kept, zeroed, until the holder goes; a shared buffer is only let go.
template <typename QtHolder> void WipeQtHolder(QtHolder& holder) {
    if (!holder.isDetached()) {
        holder = QtHolder();
        return;
    }
    auto& buffer = holder.data_ptr();
    auto* start = buffer.data() - buffer.freeSpaceAtBegin();
    ::explicit_bzero(start, std::size_t(buffer.constAllocatedCapacity()) * sizeof(*start));
    holder.truncate(0);
}

inline void Wipe(QByteArray& bytes) {
    WipeQtHolder(bytes);
}

inline void Wipe(QString& text) {
    WipeQtHolder(text);
}

inline void Wipe(std::string& text) {
    ::explicit_bzero(text.data(), text.capacity());
    text.clear();
}

inline void Wipe(SecretBytes& secret) {
    secret.clear();
}
