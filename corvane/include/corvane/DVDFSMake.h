#pragma once
// Builds a disc's DVD folder with dvdauthor.
//
// dvd() prepares the run for a disc and a work folder that holds the rendered
// streams ("title%ld.dvd", and "menu%ld.dvd" with their button subpictures);
// start then writes the disc's description to "author.xml" in the work folder,
// runs `dvdauthor -x author.xml -o dvd.dvdmedia` there (environment: only
// VIDEO_FORMAT), and deletes "author.xml" again. 16:9 menus authored as 4:3
// get their shape back there (DVDWideMenuButtons). The DVD folder is
// "dvd.dvdmedia" in the work folder, with VIDEO_TS inside.
//
// A disc without titles, or a stream the description names that is missing
// or is neither a regular file nor a named pipe (a folder, a device), is
// refused: start runs nothing, answers false and refusal() says why.
//
// start answers true only when dvdauthor exited normally with status 0 and
// the run was not cancelled. On any failure (the description cannot be
// written, dvdauthor missing, crashing, failing or cancelled) "dvd.dvdmedia"
// is removed, so what the work folder holds always tells the result too.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include "corvane/DVDToolStep.h"

class DVDLibrary;

class DVDFSMake : public DVDToolStep {
public:
    // Prepares the run; nothing runs yet. The disc is kept until the run.
    void dvd(const std::shared_ptr<const DVDLibrary>& dvd, const QString& work);

    // How far dvdauthor is through its two passes: writing the VOBs (the
    // bytes in VIDEO_TS so far over the bytes the work folder held when the
    // run began, or the bytes expected when more, at least 1, counted up to
    // 1) and then fixing their
    // navigation packs in place, which its own progress lines tell (the last
    // FixingShare). 0 before the run.
    double progress() const override;
    // What the second pass weighs in the progress: a small share of
    // dvdauthor's time.
    static constexpr double FixingShare = 0.02;
    // How far a line of dvdauthor's standard error says its second pass is
    // (0 to 1); none when the line does not tell.
    static std::optional<double> fixedShareOfLine(const QByteArray& line);

    // Bytes directly in the work folder when the run began, or those
    // expected when more.
    qint64 totalSize() const { return m_totalSize; }
    // The bytes of the streams dvdauthor will read, for a run that starts
    // while they are still being written into the work folder; set before
    // start.
    void setExpectedBytes(qint64 bytes) { m_expectedBytes = bytes; }
    // The folder whose growth is measured; empty before the run.
    QString output() const;

private:
    bool run(const DVDLibrary& dvd, const QString& work);
    void setOutput(const QString& output);

    std::atomic<qint64> m_totalSize{0};
    std::atomic<qint64> m_expectedBytes{0};
    std::atomic<double> m_fixed{0.0};
    mutable QMutex m_outputMutex;
    QString m_output;
};
