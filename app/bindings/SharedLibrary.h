// SharedLibrary: A shared library in the program's folder, loaded by name at the first call of one
// of its functions. A missing library or function raises OutsideLibraryError with a message that
// names the file and the reason, so the caller can show it instead of crashing.
#pragma once

#include <QString>
#include <stdexcept>

class OutsideLibraryError : public std::runtime_error {
  public:
    explicit OutsideLibraryError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class SharedLibrary {
  public:
    // folder: where the library lives (the program's folder); fileName: e.g. "libsqueeze.so".
    SharedLibrary(QString folder, QString fileName);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The function of that name; loads the library first if needed. Throws OutsideLibraryError.
    template <class Fn> Fn* function(const char* name) {
        return reinterpret_cast<Fn*>(resolve(name));
    }
    // As above, looked up at the first call only: the pointer stays in cache afterwards.
    template <class Fn> Fn* function(Fn*& cache, const char* name) {
        if (cache == nullptr) cache = function<Fn>(name);
        return cache;
    }
    QString path() const;

  private:
    void* resolve(const char* name);
    QString folder_;
    QString fileName_;
    void* handle_ = nullptr;
};

// The folder the program runs from: where its libraries and data files live. Without a
// QCoreApplication it is the folder of the running executable.
QString ProgramFolder();
