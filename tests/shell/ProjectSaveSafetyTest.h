#pragma once
// The fixture of the tests of what a save must never do, shared by their
// files (ProjectSaveSafetyTest.cpp, ProjectSaveTurnsTest.cpp).

#include <QString>
#include <QStringList>

#include "ProjectSaveFixture.h"

namespace savetest {

inline const QString ChildSaves = "ProjectSaveSafetyTest.DISABLED_ChildSavesTheProject";

class ProjectSaveSafetyTest : public ProjectSaveFixture {
protected:
    // The renames of DISABLED_ChildSavesTheProject's save of `project` (see
    // childCalls).
    QStringList childRenames(const QString& project, const QString& call = {}, int cut = 0) const
    {
        return childCalls(ChildSaves, project, {"rename", "renameat", "renameat2"},
                          cut > 0 ? killAt(call, cut) : QString(), cut > 0);
    }
};

}  // namespace savetest
