#pragma once
// The one thread the preview draws menu pages on (DVDMenuVideo's preview
// frames), one page at a time and in the order asked: drawing a page decodes
// the live pictures of its titles, which the main thread never waits for,
// and pages share their elements' movies, so they are drawn in turn.
//
// Any thread. What is posted holds what it draws; it runs even when the
// caller has gone. As the application goes, what has not started is dropped
// (its provider never answered) and the drawing under way is waited for.

#include <functional>

class MenuPreviewDrawing {
public:
    MenuPreviewDrawing() = delete;

    static void post(std::function<void()> draw);
};
