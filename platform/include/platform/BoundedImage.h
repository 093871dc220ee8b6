#pragma once
// Reads pictures from files the program did not write itself (a user's
// button picture, a slideshow photo, a template's artwork) without trusting
// the file: its bytes come through BoundedFile (a regular file once links
// are followed, no more than MaximumFileBytes) and are decoded from memory,
// and a picture that would take more than MaximumPixels once decoded is
// refused from its header, before a pixel is decoded. A named pipe cannot
// block the reader, a link to an endless device cannot feed it, and a small
// file that declares an enormous picture cannot fill memory.
//
// Qt's image reader reads what it knows; libheif reads the HEIF family (HEIC,
// AVIF, an animated AVIF as its still picture) and FFmpeg's JPEG XL reader
// JPEG XL, nothing else. Those two give the picture as it is shown, its own
// turn and mirror applied once, and cannot decode at a smaller size: they
// decode the whole picture, within MaximumWholePixels, each told the bound
// before it decodes (libheif also checks the size a grid of tiles is joined
// at, and this reader the coded size beside the one shown). A HEIF
// picture's colour planes are then converted straight at the size asked; a
// JPEG XL's whole picture is made first. A whole decode takes up to about
// BytesPerWholePixel a pixel, and whole decodes side by side wait for each
// other so that together they stay within WholeDecodeBytes. Every picture
// comes back in sRGB, converted from the colours its file states (a phone's
// Display P3).
//
// Any thread. A refused or undecodable file gives a null picture and, in
// `error`, the reason on one line: BoundedFile's ("no such file", "not a
// regular file", "the file is too large (more than 256 MB)"), "the file is
// not a picture that can be read", "the file is damaged or cut short (the
// decoder's words)" or, naming the bound the picture passes, "the picture
// is too large (more than N megapixels)" or "the picture is too large (a
// side longer than N pixels)" (megapixels of 2^20 pixels, as the README
// counts them).

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QImageReader;

class BoundedImage {
public:
    BoundedImage() = delete;

    // More than any photo or menu picture the program reads.
    static constexpr qint64 MaximumFileBytes = qint64(256) << 20;
    // 32 megapixels (8192 × 4096) on the size Qt's reader decodes at (a
    // photo's scaled size where its format decodes straight at it, as JPEG
    // and PNG do, else the whole picture), known before decoding, at up to
    // 16 bits a channel (a scanner's 48-bit TIFF): Qt's reader is allowed
    // the bytes for that, twice its own default.
    static constexpr qint64 MaximumPixels = qint64(8192) * 4096;
    // The bound of a picture decoded whole (HEIF, JPEG XL): 64 megapixels,
    // room for the 48- and 50-megapixel photos phones take (8064 × 6048,
    // 8160 × 6120), and no side, tile or grid longer than MaximumWholeSide;
    // a picture on the bounds is read.
    static constexpr qint64 MaximumWholePixels = qint64(8192) * 8192;
    static constexpr int MaximumWholeSide = 16384;
    // What a whole decode takes at most, a pixel: the decoder's planes (up
    // to 16 bits a sample, four of them, and libheif's turned copy) or the
    // picture of four bytes a pixel made from them.
    static constexpr qint64 BytesPerWholePixel = 8;
    // Whole decodes side by side: two at the bound (1 GiB).
    static constexpr qint64 WholeDecodeBytes = 2 * MaximumWholePixels * BytesPerWholePixel;

    // Readies a reader on the file's bytes before it decodes (turning the
    // picture upright, a scaled size); false, with a reason in `error`,
    // refuses the picture.
    using Preparation = std::function<bool(QImageReader& reader, QString* error)>;

    // The picture in the file at `path`, decoded as QImage decodes a file.
    static QImage read(const QString& path, QString* error = nullptr);
    // The same, turned upright as its orientation tag says in any format.
    static QImage readUpright(const QString& path, QString* error = nullptr);
    // Whether a picture is read alone (a button picture, a watermark) or
    // beside others on threads of their own (Add Picture's photos): a
    // decoder of whole pictures spreads one alone over the cores, and keeps
    // one read side by side to its own thread.
    enum class Decoding { Alone, SideBySide };

    // The picture decoded by a reader that `prepare` readied; the bound
    // applies to the size the reader will decode (its scaled size when set).
    // For a picture Qt has no reader for, `prepare` readies a reader that
    // knows only the picture's size before it is decoded; its clip rectangle
    // and scaled size are then made of the decoded picture (a HEIF
    // picture's colour planes are converted straight at that size).
    static QImage read(const QString& path, const Preparation& prepare, QString* error = nullptr,
                       Decoding decoding = Decoding::Alone);

    // Whether the file at `path` is a picture read here, from its header
    // alone (nothing is decoded): its format is known and every size it
    // states is within the bounds.
    static bool isReadable(const QString& path, QString* error = nullptr);

    // Why the picture in the file at `path` is refused before anything of
    // it is decoded, when it is a JPEG XL (the picture decoded whole that
    // FFmpeg also reads): the one rule of MaximumWholePixels and
    // MaximumWholeSide on the size its header states, as read() applies it.
    // Empty for a picture within the bounds and for any other file, of
    // which only the first bytes are read. For FFmpeg's readers (a video's
    // probe) to tell before they decode.
    static QString wholePictureRefusal(const QString& path);

    // The file name extensions (lower case, without the dot) of the
    // pictures read here, for open panels and drops.
    static QStringList readableTypes();
};
