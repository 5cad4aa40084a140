// The command line parser over arbitrary words (the input split at NUL bytes, as the system
// passes them): it never fails without saying why, and what it accepts is complete: the output
// of encrypt, the input of decrypt, and no path that is empty or not exactly its bytes.
#include "Arguments.h"
#include "bindings/Utilpack.h"
#include "text/ProgramText.h"
#include "text/UserDialogs.h"

#include <QFileInfo>
#include <QList>
#include <cstdlib>

namespace {

class SilentDialogs : public UserDialogs {
  public:
    MsgAnswer showMessage(const MessageRequest&) override { return MsgAnswer::Ok; }
    QString chooseOpenFile(Chooser, const QString&, const QString&, bool) override { return {}; }
    QString chooseSaveFile(Chooser, const QString&, const QString&, ReplaceQuestion) override {
        return {};
    }
    QString chooseFolder(Chooser, const QString&) override { return {}; }
};

// The program text beside the program, as the tool loads it.
const ProgramText& Text() {
    static const QString folder =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    static Utilpack utilpack(folder);
    static ProgramText* text = [] {
        auto* loaded = new ProgramText(utilpack);
        SilentDialogs dialogs;
        if (!loaded->LoadProgramText(folder, QStringLiteral("slp.dat"), dialogs)) std::abort();
        loaded->SetLanguageIndex(ProgramText::kEnglish);
        return loaded;
    }();
    return *text;
}

bool IsPath(const QString& path) {
    return !path.isEmpty() && !path.contains(QChar::ReplacementCharacter);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QByteArray> words = input.split('\0');
    if (input.isEmpty()) words.clear();
    const bool hadReplacement = input.contains("\xEF\xBF\xBD");

    const ParsedArguments parsed = ParseArguments(words, Text());
    if (!parsed.ok) {
        if (parsed.error.isEmpty()) std::abort();
        return 0;
    }
    const CliArguments& a = parsed.arguments;
    if (!parsed.error.isEmpty()) std::abort();
    if (parsed.helpForMissingCommand != words.isEmpty()) std::abort();
    switch (a.command) {
    case Command::Encrypt:
        if (a.output.isEmpty() || (a.hasText && !a.textFile.isEmpty())) std::abort();
        break;
    case Command::Decrypt:
        if (a.input.isEmpty()) std::abort();
        break;
    case Command::Help:
    case Command::Checksum:
    case Command::GenKey:
        break;
    }
    // A path the system's bytes could not name exactly never gets through.
    if (!hadReplacement)
        for (const QString* path :
             {&a.output, &a.textFile, &a.append, &a.input, &a.folder, &a.keyFile})
            if (!path->isEmpty() && !IsPath(*path)) std::abort();
    return 0;
}
