#include "text/ProgramText.h"

#include "bindings/Utilpack.h"

#include <algorithm>
#include <array>

namespace {

// A load status that names a line of the file: a text and the line number.
QString LineMessage(const QString& what, qint64 line) {
    return QStringLiteral("%1 %2.").arg(what).arg(line);
}

void ShowLoadFailure(UserDialogs& dialogs, const QString& text) {
    dialogs.showMessage({text, QString(), MsgIcon::Critical, MsgButtons::Ok, MsgAnswer::Ok});
}

} // namespace

QString ProgramTextPath(const QString& programFolder, const QString& fileName) {
    if (programFolder.endsWith(QLatin1Char('/'))) return programFolder + fileName;
    return programFolder + QLatin1Char('/') + fileName;
}

QString ProgramTextLoadMessage(int status, const QString& path) {
    switch (status) {
    case UTILPACK_LT_NOTHING:
        return QStringLiteral("No program text was read.");
    case UTILPACK_LT_CANNOT_OPEN:
        return QStringLiteral("Cannot open file containing program text.\n") + path;
    case UTILPACK_LT_NO_BUFFER:
        return QStringLiteral("Particular memory allocation error.");
    case UTILPACK_LT_TOO_MUCH:
        return QStringLiteral("Too much program text.");
    case UTILPACK_LT_NOT_RECOVERED:
        return QStringLiteral("Text not recovered.");
    case UTILPACK_LT_EMPTY_FILE:
        return QStringLiteral("File is empty.");
    case UTILPACK_LT_READ_ERROR:
        return QStringLiteral("Error reading file.");
    case UTILPACK_LT_NO_MEMORY:
        return QStringLiteral("General memory allocation error.");
    default:
        break;
    }
    // A status below a line base names a line: base minus the line number. 64-bit, so that the
    // most negative status cannot overflow.
    const qint64 code = status;
    if (code < UTILPACK_LT_DUPLICATE_BASE)
        return LineMessage(QStringLiteral("Duplicate in program text at line"),
                           UTILPACK_LT_DUPLICATE_BASE - code);
    if (code < UTILPACK_LT_TOO_LONG_BASE)
        return LineMessage(QStringLiteral("String too long at line"),
                           UTILPACK_LT_TOO_LONG_BASE - code);
    if (code < UTILPACK_LT_MISSING_BASE)
        return LineMessage(QStringLiteral("Missing string at line"),
                           UTILPACK_LT_MISSING_BASE - code);
    return QStringLiteral("Error %1").arg(status);
}

bool ProgramText::LoadProgramText(const QString& programFolder, const QString& fileName,
                                  UserDialogs& dialogs) {
    const QString path = ProgramTextPath(programFolder, fileName);
    try {
        const int status = utilpack_.loadProgramText(path, 0);
        if (status <= 0) {
            ShowLoadFailure(dialogs, ProgramTextLoadMessage(status, path));
            return false;
        }
        // Bind the lookup now: a library without it must stop the start-up with a message
        // rather than leave every caption empty.
        std::array<char, kBufferSize> buffer{};
        utilpack_.programTextEntry(static_cast<int>(Entry::kEncryptOption), kEnglish, buffer.data(),
                                   kBufferSize, 1);
    } catch (const OutsideLibraryError& error) {
        ShowLoadFailure(
            dialogs,
            QStringLiteral("Cannot read the program text from %1:\n%2").arg(path, error.message()));
        return false;
    }
    return true;
}

QString ProgramText::GetProgramText(Entry entry) const {
    std::array<char, kBufferSize> buffer{};
    int length = 0;
    try {
        length = utilpack_.programTextEntry(static_cast<int>(entry), languageIndex_, buffer.data(),
                                            kBufferSize, 1);
    } catch (const OutsideLibraryError&) {
        return {}; // LoadProgramText has bound the lookup; this only guards against a crash
    }
    if (length <= 0) return {};
    // Never read past the buffer, whatever length the library claims.
    const QString text = QString::fromUtf8(buffer.data(), std::min(length, kBufferSize));
    if (text == QLatin1String("~")) return {};
    return text;
}
