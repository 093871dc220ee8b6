#pragma once
// Whether the fonts here can draw a subtitle's text. Subtitles are burned in
// by libass (FFmpeg's subtitles filter), which takes each character from the
// style's font or, where that lacks it, from any outline font fontconfig
// knows that has it; a character no such font has is drawn as an empty box.
// This asks fontconfig the same, with its configuration loaded afresh as
// libass loads it, so FONTCONFIG_FILE and fonts installed meanwhile count as
// they do for the drawing. Any thread.

#include <QString>

class SubtitleFonts {
public:
    SubtitleFonts() = delete;

    // The characters of `text` that no outline font here has, each once, in
    // the order they first appear; spaces and characters that draw nothing
    // (controls, joiners, direction marks) are not counted. Empty when every
    // character can be drawn.
    static QString charactersWithoutFont(const QString& text);
};
