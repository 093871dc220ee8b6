#pragma once
// What a copy of the program writes into a mark that tells it is at work (a
// project's open mark, a save's owner marker), and what another copy reads
// back: the process id, the program, the host, the machine's and the boot's
// ids, one line each (marks of earlier versions end after the host). A mark
// is a file we did not write: it is read bounded, and only its lines count.
//
// Where a file system offers no locks, a mark's lock cannot tell whether its
// copy still runs; the mark's process does.
//
// Any thread.

#include <QByteArray>
#include <QString>
#include <optional>

class ProcessMark {
public:
    // A mark is five short lines; anything longer is no mark.
    static constexpr qsizetype LargestMark = 512;

    // The mark of this copy.
    static QByteArray ofThisCopy();
    // The mark open as `file` (read from its start); none when it holds no
    // process id or more than LargestMark bytes.
    static std::optional<ProcessMark> read(int file);

    // Whether the mark was written on this machine.
    bool isThisHost() const;
    // Whether the process it names runs on this host since the same boot,
    // as the program it names (a process id is reused by others).
    bool isRunningHere() const;
    // Whether the copy it names may still run: a copy of another host may.
    bool mayStillRun() const { return !isThisHost() || isRunningHere(); }

    qint64 pid = 0;
    QString program;
    QString hostName;
    QByteArray machineId;
    QByteArray bootId;
};
