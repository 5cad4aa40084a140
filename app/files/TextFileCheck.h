// Decides whether a file is plain text that the message textbox can take, and which
// line breaks it uses, from its first bytes, its extension and its control characters.
#pragma once

#include <QString>
#include <QtGlobal>

// Codes of TextEncodingByHeader (IsTextFile passes the negative ones and 6 on).
enum TextEncodingCode : qint16 {
    kTextOtherReadError = -9,
    kTextPathEmpty = -5,
    kTextShorterThan5 = -4,
    kTextAccessDenied = -3,
    kTextFileEmpty = -2,
    kTextFileMissing = -1,
    kTextNothingRecognised = 0,
    kTextUtf16LittleEndian = 1,
    kTextUtf16BigEndian = 2,
    kTextUtf8 = 3,
    kTextUtf32BigEndian = 5,
    kTextRichText = 6,
};

// Further codes of IsTextFile.
enum IsTextFileCode : qint16 {
    kNotText = 0,       // too many unusual control characters
    kTextCrLf = 1,      // CR LF pairs, no line break at all, or UTF-8 text
    kTextLfOnly = 2,    // line feeds only
    kTextCrOnly = 3,    // carriage returns only
    kTextRich = 6,      // Rich Text
    kTextUtf16Or32 = 7, // UTF-16 or UTF-32 text
};

// Whether a text extension lets a UTF-8 charset declaration in the file count.
enum class TextExtension { Ignore, LookAt };

// The encoding that the first five bytes, the "xml" extension, or (with TextExtension::LookAt
// and a text extension) a UTF-8 charset in the first 10 non-empty lines show.
qint16 TextEncodingByHeader(const QString& path, TextExtension extension);

// What the text-file test found besides its verdict. Written only in some cases: the first
// unusual control character (32 when none is found) and its 1-based position, the percentage
// found, and utf8Mark, set when the file was recognised as UTF-8.
struct TextFileFindings {
    quint8 firstUnusual = 32;
    qint32 firstUnusualPosition = 0;
    double percentage = 0;
    bool utf8Mark = false;
};

// The text-file test. mostBytes: how many leading bytes to examine (the main window passes
// 16384). threshold: the largest share of unusual control characters (bytes below 32 other
// than 8, 9, 10, 12, 13) in percent.
qint16 IsTextFile(const QString& path, qint32 mostBytes, double threshold, TextExtension extension,
                  TextFileFindings& findings);

// True when the lower-cased extension of the file name is prn, csv, xhtml, xhtm, shtml, shtm,
// html, htm, xml, log or txt.
bool HasTextFileExtension(const QString& path);
