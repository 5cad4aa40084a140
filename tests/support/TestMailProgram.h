// A mail program for tests: a desktop entry for a small script that writes down the address it
// is given, made the default handler of mailto: addresses in private XDG data and config
// folders. xdg-email, on its generic path (no desktop named), hands it what a real mail program
// would get: "mailto:?attach=<path>" and whatever else the message carries.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <utility>
#include <vector>

class TestMailProgram {
  public:
    TestMailProgram() {
        const QDir root(root_.path());
        ok_ = root_.isValid() && root.mkpath(QStringLiteral("data/applications")) &&
              root.mkpath(QStringLiteral("config")) &&
              Write(root.filePath(QStringLiteral("mailer")),
                    // Written whole, then renamed: a reader never sees half of it.
                    "#!/bin/sh\nenv > '" + EnvironmentFile().toUtf8() +
                        "'\nprintf '%s\\n' \"$@\" > '" + RecordFile().toUtf8() + ".part' && mv '" +
                        RecordFile().toUtf8() + ".part' '" + RecordFile().toUtf8() + "'\n") &&
              QFile::setPermissions(root.filePath(QStringLiteral("mailer")),
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
              Write(root.filePath(QStringLiteral("data/applications/sealpost-test-mailer.desktop")),
                    "[Desktop Entry]\nType=Application\nName=Test mailer\nExec=" +
                        root.filePath(QStringLiteral("mailer")).toUtf8() +
                        " %u\nMimeType=x-scheme-handler/mailto;\n") &&
              Write(root.filePath(QStringLiteral("config/mimeapps.list")),
                    "[Default Applications]\n"
                    "x-scheme-handler/mailto=sealpost-test-mailer.desktop\n");
    }

    bool valid() const { return ok_; }
    static bool XdgEmailInstalled() {
        return !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
    }

    // The variables under which xdg-email finds this mail program and nothing of the machine's
    // desktop; "" means unset. xdg-open only asks the handler when a display is named.
    std::vector<std::pair<const char*, QString>> Variables() const {
        const QString data = root_.filePath(QStringLiteral("data"));
        const QString config = root_.filePath(QStringLiteral("config"));
        const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                             !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        return {{"XDG_DATA_HOME", data},
                {"XDG_DATA_DIRS", data},
                {"XDG_CONFIG_HOME", config},
                {"XDG_CONFIG_DIRS", config},
                {"XDG_CURRENT_DESKTOP", QString()},
                {"XDG_SESSION_DESKTOP", QString()},
                {"DESKTOP_SESSION", QString()},
                {"KDE_FULL_SESSION", QString()},
                {"GNOME_DESKTOP_SESSION_ID", QString()},
                {"MATE_DESKTOP_SESSION_ID", QString()},
                {"MAILER", QString()},
                {"BROWSER", QString()},
                {"WAYLAND_DISPLAY", display ? qEnvironmentVariable("WAYLAND_DISPLAY")
                                            : QStringLiteral("sealpost-test-none")}};
    }
    void ApplyTo(QProcessEnvironment& environment) const {
        for (const auto& [name, value] : Variables()) {
            if (value.isEmpty())
                environment.remove(QString::fromLatin1(name));
            else
                environment.insert(QString::fromLatin1(name), value);
        }
    }

    QString RecordFile() const { return root_.filePath(QStringLiteral("record")); }
    // The mail program's environment, written before the address.
    QString EnvironmentFile() const { return root_.filePath(QStringLiteral("environment")); }
    QByteArray Environment() const {
        QFile file(EnvironmentFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The address the mail program was given, once it arrives; empty after the wait.
    QUrl WaitForAddress(int milliseconds = 20000) const {
        const QDeadlineTimer deadline(milliseconds);
        QFile record(RecordFile());
        while (!record.exists() && !deadline.hasExpired()) QThread::msleep(20);
        if (!record.open(QIODevice::ReadOnly)) return {};
        return QUrl(QString::fromUtf8(record.readAll().trimmed()));
    }
    // The attach= value of an address, decoded: a path.
    static QString AttachedPath(const QUrl& address) {
        return QUrlQuery(address).queryItemValue(QStringLiteral("attach"), QUrl::FullyDecoded);
    }

  private:
    static bool Write(const QString& path, const QByteArray& content) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

    QTemporaryDir root_;
    bool ok_ = false;
};

// Environment variables changed for the scope of a test, and restored after it.
class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }
    // "" unsets the variable.
    void Set(const char* name, const QString& value) {
        saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    void Set(const std::vector<std::pair<const char*, QString>>& variables) {
        for (const auto& [name, value] : variables) Set(name, value);
    }

  private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};
