#include "Language.h"

#include "outside/Utilpack.h"

#include <algorithm>
#include <array>

namespace {

// A status below 0 that names a line of the file: a text and the line number.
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
    case 0:
        return QStringLiteral("No program text was read.");
    case -1:
        return QStringLiteral("Cannot open file containing program text.\n") + path;
    case -2:
        return QStringLiteral("Particular memory allocation error.");
    case -3:
        return QStringLiteral("Too much program text.");
    case -4:
        return QStringLiteral("Text not recovered.");
    case -6:
        return QStringLiteral("File is empty.");
    case -7:
        return QStringLiteral("Error reading file.");
    case -8:
        return QStringLiteral("General memory allocation error.");
    default:
        break;
    }
    // 64-bit, so that negating the most negative status cannot overflow.
    const qint64 code = -static_cast<qint64>(status);
    if (code > 1500)
        return LineMessage(QStringLiteral("Duplicate in program text at line"), code - 1500);
    if (code > 1000) return LineMessage(QStringLiteral("String too long at line"), code - 1000);
    if (code > 500) return LineMessage(QStringLiteral("Missing string at line"), code - 500);
    return QStringLiteral("Error %1").arg(status);
}

bool ProgramText::LoadProgramText(const QString& programFolder, const QString& fileName,
                                  UserDialogs& dialogs) {
    const QString path = ProgramTextPath(programFolder, fileName);
    try {
        const int status = utilpack_.lt(path, 0);
        if (status <= 0) {
            ShowLoadFailure(dialogs, ProgramTextLoadMessage(status, path));
            return false;
        }
        // Bind the lookup now: a library without it must stop the start-up with a message
        // rather than leave every caption empty.
        std::array<char, kBufferSize> buffer{};
        utilpack_.gt(1, kEnglish, buffer.data(), kBufferSize, 1);
    } catch (const OutsideLibraryError& error) {
        ShowLoadFailure(
            dialogs,
            QStringLiteral("Cannot read the program text from %1:\n%2").arg(path, error.message()));
        return false;
    }
    return true;
}

QString ProgramText::GetProgramText(int entry) const {
    std::array<char, kBufferSize> buffer{};
    int length = 0;
    try {
        length = utilpack_.gt(entry, languageIndex_, buffer.data(), kBufferSize, 1);
    } catch (const OutsideLibraryError&) {
        return {}; // LoadProgramText has bound the lookup; this only guards against a crash
    }
    if (length <= 0) return {};
    // Never read past the buffer, whatever length the library claims.
    const QString text = QString::fromUtf8(buffer.data(), std::min(length, kBufferSize));
    if (text == QLatin1String("~")) return {};
    return text;
}
