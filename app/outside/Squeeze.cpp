/*
 * Forwards each call to the function of the same name in libsqueeze.so, found in the folder given
 * to the constructor, via lib_.function with the member pointer and symbol name; paths go as 8-bit
 * file-name bytes.
 */
#include "Squeeze.h"

#include <QFile>
#include <utility>

Squeeze::Squeeze(QString folder) : lib_(std::move(folder), QStringLiteral("libsqueeze.so")) {}

int Squeeze::alb() {
    return lib_.function(alb_, "alb")();
}

int Squeeze::cf(const QString& source, const QString& destination, int flag) {
    // The encodeName temporaries live until the call returns, so both constData pointers stay
    // valid for it.
    return lib_.function(cf_, "cf")(QFile::encodeName(source).constData(),
                                    QFile::encodeName(destination).constData(), flag);
}

int Squeeze::dcf(const QString& source, const QString& destination, int flag) {
    return lib_.function(dcf_, "dcf")(QFile::encodeName(source).constData(),
                                      QFile::encodeName(destination).constData(), flag);
}

void Squeeze::dalb() {
    lib_.function(dalb_, "dalb")();
}
