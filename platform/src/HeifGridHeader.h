#pragma once
// The size a HEIF file's primary picture is decoded at when it is a grid of
// tiles, read from the grid's own description in the file's boxes: libheif
// allocates the whole grid at that size before it crops and turns it, and
// the size box beside it (ispe) need not agree. And whether the grid's
// references loop back to it.

#include <QByteArray>
#include <QSize>
#include <optional>

class HeifGridHeader {
public:
    HeifGridHeader() = delete;

    // The output size of the primary picture's grid; nullopt when the
    // primary picture is no grid or its description cannot be found (then
    // libheif's own reading refuses the file or decodes no grid).
    static std::optional<QSize> primaryGridSize(const QByteArray& bytes);

    // Whether the primary picture is derived, through its references to the
    // pictures it is made of (a grid's tiles, a grid of grids), from itself:
    // a damaged file, which libheif misreads instead of refusing.
    static bool primaryDerivesFromItself(const QByteArray& bytes);
};
