#include "media/MenuPreviewDrawing.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

QThreadPool& drawingThread()
{
    static QThreadPool* const pool = [] {
        static QThreadPool serial;
        serial.setMaxThreadCount(1);
        // Nothing is drawn once the application goes: what is still asked
        // for is dropped, the drawing under way ends first.
        qAddPostRoutine([] {
            serial.clear();
            serial.waitForDone();
        });
        return &serial;
    }();
    return *pool;
}

}  // namespace

void MenuPreviewDrawing::post(std::function<void()> draw)
{
    drawingThread().start(std::move(draw));
}
