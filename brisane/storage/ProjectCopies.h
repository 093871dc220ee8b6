#pragma once
// The files a project keeps copies of in its folder, and the names it keeps
// them under: each source, page music and button picture in "dvd-file"
// (DVDFileSource), each slideshow's sounds in "slideshow-audio" and photos
// in "slideshow-photo". A clip whose subtitle file is gone while the clip
// still shows the subtitle has its copy written from the text it holds
// (MediaData::keepSubtitleText).
//
// A copy never changes once written: a copy whose name holds other content
// already gets a new name beside it (rename), of the same form, so that the
// program tells its own copies from anything else in those folders
// (isOwnName).
//
// No windows; any thread that holds the roots.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "model/ProjectRoots.h"

class ProjectCopies {
public:
    ProjectCopies() = delete;

    struct Copy {
        // The file copied from (its copy's path once the project points
        // at its copies); empty when it has none.
        QString source;
        // The folder of the project it goes in, and its name there.
        QString folder;
        QString name;
        // Gives the saved object another name for its copy.
        std::function<void(const QString&)> rename;
        // What is written in place of the file, which is gone.
        std::optional<QByteArray> content;
        // Points the saved object at its copy in a project folder.
        std::function<void(const QString& project)> point;

        QString relativePath() const { return folder + QLatin1Char('/') + name; }
    };
    // Every copy of `roots`, in the order the saved objects are visited
    // (see ProjectDocument). For a save (`saving`), clips keeping their
    // subtitle's text are told so here: run it before the project is
    // archived.
    static QList<Copy> of(const ProjectRoots& roots, bool saving = true);
    // The program's own folders in a project folder.
    static QStringList folders();
    // Whether `name` in the own folder `folder` has the form of a copy's.
    static bool isOwnName(const QString& folder, const QString& name);
    // The name `name` (of `folder`'s form) with the number `number` beside it.
    static QString numbered(const QString& folder, const QString& name, int number);
    // The prefix of the names a save writes before it renames them.
    static inline const QString TemporaryPrefix = QStringLiteral(".brisane-new-");
};
