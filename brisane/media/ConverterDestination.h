#pragma once
// Where a conversion puts its file. A job writes into a hidden temporary file
// beside the destination (so that the final rename stays on one file system)
// and moves it into place once complete: a file found at the destination is
// always whole, and an existing file there is never replaced.
//
// Holds only the destination's path; every call works on the file system at
// once, on the calling thread, and may come from any thread. A call that
// fails answers a text saying why and leaves nothing behind.

#include <QString>

class ConverterDestination {
public:
    explicit ConverterDestination(QString path);

    const QString& path() const { return m_path; }

    struct Temporary {
        QString path;   // empty when none could be made
        QString error;  // why not
    };
    // A new empty hidden file ".<name>-XXXXXX.<suffix>" beside the
    // destination, its folder made when missing. The files of that pattern an
    // earlier job left there, ended before it could finish (killed,
    // crashed), are removed first.
    Temporary makeTemporary() const;
    // Moves the written `temporary` file to the destination: an empty text,
    // or why it could not (the temporary file is then still there).
    QString place(const QString& temporary) const;

private:
    QString m_path;
};
