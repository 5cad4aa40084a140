// The received-message parsers over arbitrary bytes: the disguise split, the package reader
// and the received file name never read outside the data, and whatever a package's bytes say,
// the 8-bit text they decode to is written back to bytes that decode to the same text.
#include "message/MessageFormat.h"
#include "message/Pipelines.h"
#include "text/CodePage.h"

#include <QByteArray>
#include <QString>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const OutputFileSplit split = SplitOutputFile(bytes);
    if (split.readable &&
        split.ciphertext.size() != bytes.size() - static_cast<unsigned char>(bytes[11]))
        std::abort();

    const MessagePackage package = ParsePackageBody(bytes);
    if (package.status.ok()) {
        if (package.text.size() + package.name.size() + package.content.size() > bytes.size())
            std::abort();
        const QString name = SafeAppendedFileName(FromCodePage(package.name));
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") ||
            name == QLatin1String("."))
            std::abort();
    }

    const QString text = FromCodePage(bytes);
    if (FromCodePage(ToCodePage(text)) != text) std::abort();
    return 0;
}
