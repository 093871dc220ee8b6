#pragma once
// Whether the fonts here can draw a subtitle's text. Subtitles are burned in
// by libass (FFmpeg's subtitles filter), which takes each character from the
// style's font or, where that lacks it, from any outline font fontconfig
// knows that has it; a character no such font has is drawn as an empty box.
//
// An object asks fontconfig the same: it loads the configuration afresh as
// libass loads it, so FONTCONFIG_FILE and fonts installed meanwhile count as
// they do for the drawing, and keeps the characters of its outline fonts for
// as long as it lives. Loading takes a moment, much longer on a machine with
// many fonts or a font cache to rebuild: one object serves a whole check.
// Made on any thread; a const object answers on any thread.

#include <QString>
#include <memory>

class SubtitleFonts {
public:
    SubtitleFonts();
    ~SubtitleFonts();
    SubtitleFonts(const SubtitleFonts&) = delete;
    SubtitleFonts& operator=(const SubtitleFonts&) = delete;

    // The characters of `text` that no outline font here has, each once, in
    // the order they first appear; spaces and characters that draw nothing
    // (controls, joiners, direction marks) are not counted. Empty when every
    // character can be drawn.
    QString charactersWithoutFont(const QString& text) const;

    // How many objects have loaded the fonts in this process.
    static int loads();

private:
    struct Drawable;
    std::unique_ptr<Drawable> m_drawable;
};
