#pragma once
// HEIC and AVIF files whose primary picture is a grid of coded tiles, written
// box by box around tiles that heif-enc coded: the photos phones write (a 48-
// megapixel one in 512 × 512 tiles, turned by the grid's own rotation), and
// files that lie about their size (a grid cropped by its clean aperture to a
// few pixels, a grid whose size box claims less than its tiles make).

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

namespace testsupport {

// A coded tile: its decoder configuration box (hvcC for HEVC, av1C for AV1),
// its coded bytes and the item type of that coding ("hvc1", "av01").
struct HeifTile {
    QByteArray configuration;
    QByteArray data;
    QByteArray itemType;
};

// The one picture of a HEIC or AVIF that heif-enc wrote (no grid, no
// thumbnail).
HeifTile heifTileOf(const QByteArray& heif);

// The pictures of a HEIC or AVIF that heif-enc wrote of several pictures, in
// the order it was given them.
QList<HeifTile> heifTilesOf(const QByteArray& heif);

// `picture` coded by heif-enc as one tile, HEVC or with `av1` AV1; fails the
// current test (and answers an empty tile) when heif-enc is missing or
// fails. `scratch` is a folder for its files.
HeifTile codedTile(const QImage& picture, const QString& scratch, bool av1 = false);

struct HeifGridShape {
    int columns = 1;
    int rows = 1;
    QSize tileSize;
    // The grid's own output size; the tiles' when invalid.
    QSize output;
    // What its size box (ispe) claims; the output size when invalid.
    QSize claimed;
    // A clean aperture (clap) cropping the middle of the grid to this size.
    QSize crop;
    // Turned a quarter anticlockwise by its own rotation (irot).
    bool quarterTurn = false;
    // Its first cell refers to the grid itself instead of a tile (a damaged
    // file that would loop a reader).
    bool referencesItself = false;
};

// A HEIC (an AVIF, for tiles coded in AV1) whose primary picture is a grid
// of `shape`, its cell at (column, row) the tile `tileAt(column, row)` of
// `tiles` (tiles used more than once are stored once).
QByteArray heifGrid(const QList<HeifTile>& tiles, const HeifGridShape& shape,
                    const std::function<int(int column, int row)>& tileAt);

}  // namespace testsupport
