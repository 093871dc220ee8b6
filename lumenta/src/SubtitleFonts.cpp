/*
 * Builds, once per object at construction, the union of the character sets of every outline font
 * fontconfig finds, held in Drawable. charactersWithoutFont() then checks a text against that
 * fixed set, so fonts installed later are not seen until a new object is made. loads() counts
 * constructions across all objects.
 */
#include "lumenta/SubtitleFonts.h"

#include <fontconfig/fontconfig.h>

#include <QSet>
#include <atomic>
#include <memory>

namespace {

struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
using CharSetPtr = std::unique_ptr<FcCharSet, CharSetDeleter>;

// Every character an outline font of `config` has; libass leaves the other
// fonts aside.
CharSetPtr drawableCharacters(FcConfig* config)
{
    CharSetPtr all(FcCharSetCreate());
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_CHARSET, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // FcFontList may return null, and then the set stays empty; a font pattern without a charset
    // adds nothing to the union.
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcCharSet* font = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &font) == FcResultMatch) {
            FcCharSetMerge(all.get(), font, nullptr);
        }
    }
    if (fonts) {
        FcFontSetDestroy(fonts);
    }
    return all;
}

std::atomic<int> loadCount{0};

bool drawsNothing(char32_t c)
{
    switch (QChar::category(c)) {
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Control:
        case QChar::Other_Format:
            return true;
        default:
            return false;
    }
}

}  // namespace

struct SubtitleFonts::Drawable {
    CharSetPtr characters;
};

SubtitleFonts::SubtitleFonts() : m_drawable(std::make_unique<Drawable>())
{
    // When fontconfig cannot load its configuration, the set stays empty, so every character that
    // draws something is reported as missing.
    const std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    m_drawable->characters =
        config ? drawableCharacters(config.get()) : CharSetPtr(FcCharSetCreate());
    ++loadCount;
}

SubtitleFonts::~SubtitleFonts() = default;

int SubtitleFonts::loads()
{
    return loadCount;
}

QString SubtitleFonts::charactersWithoutFont(const QString& text) const
{
    QSet<char32_t> seen;
    QString missing;
    // Each character is reported once, in order of first appearance: for "aé é" with only é
    // lacking a font the answer is "é", and the space is never reported.
    for (const char32_t c : text.toUcs4()) {
        if (drawsNothing(c) || seen.contains(c)) {
            continue;
        }
        seen.insert(c);
        if (!FcCharSetHasChar(m_drawable->characters.get(), c)) {
            missing += QString::fromUcs4(&c, 1);
        }
    }
    return missing;
}
