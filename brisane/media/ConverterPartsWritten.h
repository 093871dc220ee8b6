#pragma once
// Which part files of a title encoded in pieces are written whole, for a
// join that reads them in turn while the later ones are still encoded.
//
// The encoding tells the end of each part's job, written whole or not; a
// reader waits for the part it needs next. A part's end is told once: later
// news of it is ignored. abandon() lets every reader go, for a reader that
// stops before the encoding ends: waitFor then answers at once.
//
// Thread-safe.

#include <QHash>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <mutex>

class ConverterPartsWritten {
public:
    explicit ConverterPartsWritten(const QStringList& parts);

    // The job of `part` has ended, its file written whole or not; a path
    // that is no part is ignored.
    void setEnded(const QString& part, bool written);
    // Every part not ended yet ends unwritten: the encoding has stopped.
    void endRemaining();
    // Lets every reader go, those waiting and those to come.
    void abandon();

    // Blocks until `part` has ended, or the readers are let go: whether it
    // is written whole. False for a path that is no part.
    bool waitFor(const QString& part) const;
    bool isWritten(const QString& part) const;

private:
    enum class State { Encoding, Written, Unwritten };

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QHash<QString, State> m_states;
    bool m_abandoned = false;
};
