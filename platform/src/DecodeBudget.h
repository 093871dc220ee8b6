#pragma once
// The memory the whole-picture decoders (libheif, FFmpeg's JPEG XL reader)
// may take at once. Each decode first reserves what its picture will take,
// known from the file's header, and waits while the decodes under way leave
// too little of the budget, so that several large photos read side by side
// (an Add Picture of many) take no more than the budget together; a decode
// alone always goes ahead. Any thread.

#include <QMutex>
#include <QWaitCondition>

class DecodeBudget {
public:
    explicit DecodeBudget(qint64 bytes);

    // Bytes held from a reservation until it goes.
    class Reservation {
    public:
        Reservation(DecodeBudget& budget, qint64 bytes);
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

    private:
        DecodeBudget& m_budget;
        qint64 m_bytes;
    };

private:
    void take(qint64 bytes);
    void give(qint64 bytes);

    const qint64 m_bytes;
    QMutex m_mutex;
    QWaitCondition m_freed;
    qint64 m_reserved = 0;
};
