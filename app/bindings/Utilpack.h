// Utilpack: binding of libutilpack.so: program text, secure overwrite, creatable names, randomness.
#pragma once

#include "bindings/SharedLibrary.h"
#include "utilpack.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class Utilpack {
  public:
    explicit Utilpack(QString folder = ProgramFolder());

    // Loads the program-text file; above 0 means loaded (other codes: see utilpack.h).
    int loadProgramText(const QString& path, int flag = 0); // lt
    // Copies the text of an entry in a language into buffer; returns its length (0 or below: none).
    int programTextEntry(int entry, int language, char* buffer, int bufferSize, int flag = 1); // gt
    // Overwrites the file's content in place; 0 on success.
    int overwriteFile(const QString& path, int passes, int alignFlag,
                      int clusterSize); // overwrite_file
    // 1 when a file of that name can be created now.
    int newFileCreatable(const QString& path); // new_file_creatable
    // Randomness measure of data on 0..1 (below 0: not measured).
    double measureRandomness(const QByteArray& data, int parameter); // randomness_measure

  private:
    using LtFn = decltype(::lt);
    using GtFn = decltype(::gt);
    using OverwriteFn = decltype(::overwrite_file);
    using CreatableFn = decltype(::new_file_creatable);
    using MeasureFn = decltype(::randomness_measure);

    SharedLibrary lib_;
    LtFn* lt_ = nullptr;
    GtFn* gt_ = nullptr;
    OverwriteFn* overwrite_ = nullptr;
    CreatableFn* creatable_ = nullptr;
    MeasureFn* measure_ = nullptr;
};
