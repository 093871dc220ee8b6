#pragma once
// Lets the event loop run until the main queue has run every operation it
// holds: the main thread cannot block on the main queue, whose operations it
// runs itself.

#include <QCoreApplication>

#include "common/OperationQueue.h"

inline void runMainQueue()
{
    while (OperationQueue::mainQueue().operationCount() > 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}
