#pragma once
// A save of a project folder for tests that need one on disk: the save the
// program makes, with its parent folder made first and its refusal worded as
// one text a test can print or look into. The roots' sources are not
// pointed at the saved copies. Header-only: only test executables that link
// the storage module include it.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "model/ProjectRoots.h"
#include "storage/ProjectSave.h"

namespace testsupport {

// Saves `roots` into `folder`; false with `error` saying why (the missing
// files named) when it did not. Missing files stop it unless `allowMissing`.
inline bool saveProject(const ProjectRoots& roots, const QString& folder, QString* error,
                        bool allowMissing = false)
{
    QDir().mkpath(QFileInfo(QDir::cleanPath(folder)).absolutePath());
    ProjectSave::Options options;
    options.allowMissing = allowMissing;
    const ProjectSave::Result saved = ProjectSave::save(roots, folder, options);
    if (error) {
        *error = saved.missing.isEmpty()
                     ? saved.error
                     : QStringLiteral("These files of the project are missing:\n") +
                           saved.missing.join(QLatin1Char('\n'));
    }
    return saved.outcome == ProjectSave::Outcome::Saved;
}

}  // namespace testsupport
