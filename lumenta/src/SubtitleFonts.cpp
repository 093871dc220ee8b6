#include "lumenta/SubtitleFonts.h"

#include <fontconfig/fontconfig.h>

#include <QSet>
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

QString SubtitleFonts::charactersWithoutFont(const QString& text)
{
    QSet<char32_t> seen;
    QList<char32_t> asked;
    for (const char32_t c : text.toUcs4()) {
        if (!drawsNothing(c) && !seen.contains(c)) {
            seen.insert(c);
            asked.append(c);
        }
    }
    if (asked.isEmpty()) {
        return {};
    }
    const std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    const CharSetPtr drawable =
        config ? drawableCharacters(config.get()) : CharSetPtr(FcCharSetCreate());
    QString missing;
    for (const char32_t c : std::as_const(asked)) {
        if (!FcCharSetHasChar(drawable.get(), c)) {
            missing += QString::fromUcs4(&c, 1);
        }
    }
    return missing;
}
