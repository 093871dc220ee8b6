#include "videoedit/ClipEditMovieDisplayView.h"

ClipEditMovieDisplayView::ClipEditMovieDisplayView(QWidget* parent)
    : VEMoviePlayerDisplayView(parent, QColor::fromRgbF(0.12f, 0.12f, 0.12f, 1.0f))
{
    // The chapters are chosen on the picture as it plays, not as it is stored.
    setShowDisplayAspect(true);
}
