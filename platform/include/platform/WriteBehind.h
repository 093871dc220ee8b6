#pragma once
// Hands a growing file to the disk right behind the program writing it, and
// lets go of what is on the disk from memory.
//
// A disc image is gigabytes written once and read, if at all, much later
// (a burn reads it at the drive's pace). Left to the page cache it would
// take that much memory from everything else, and on a virtual machine
// whose free memory goes back to the host each new page of it costs a trip
// there: the image then takes ten times as long to write as the disk needs.
// While the file is followed, its written pages are handed to the disk in
// steps of `Step` bytes and dropped from the cache once they are there, so
// the writer reuses the same few steps of memory.
//
// start follows the file at `path` on a thread of its own; the file need
// not exist yet (the program writing it may create it). finish stops
// following, waits until the whole file is on the disk, and answers whether
// it got there (the file at the path then, should the one followed have
// been replaced); error() then says why not. stop stops following without
// waiting (the file is about to be removed). The destructor stops. An
// object follows one file once.
//
// A file system that cannot be told to write back (one kept in memory)
// is followed without effect; finish answers true there.

#include <QString>
#include <QtGlobal>
#include <condition_variable>
#include <mutex>
#include <thread>

class Q_DECL_EXPORT WriteBehind {
public:
    explicit WriteBehind(QString path);
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    void start();
    // Stops following and waits until the file is on the disk; true when it
    // is (or when there is no file at the path).
    bool finish();
    void stop();
    // Why finish answered false; empty otherwise.
    QString error() const;

    // Bytes handed to the disk at a time; the two steps before the last one
    // handed over stay in the cache while the disk takes them.
    static constexpr qint64 Step = qint64(32) << 20;
    static constexpr int PollMilliseconds = 20;

private:
    void follow();
    bool openFile();
    // Whether the file followed is still the one at the path.
    bool stillAtPath() const;
    // Hands the whole steps of the first `size` bytes to the disk and drops
    // those two steps behind; false once following is over (an error, or a
    // file system that does not write back).
    bool handOver(qint64 size);
    // Records a failed call's errno; false.
    bool fail(const char* call);
    void endThread();

    const QString m_path;
    int m_fd = -1;
    qint64 m_handed = 0;   // bytes handed to the disk
    qint64 m_dropped = 0;  // bytes let go of from the cache
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    QString m_error;
};
