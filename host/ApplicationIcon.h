#pragma once

#include <QIcon>
#include <QString>

namespace host {

// The application's icon as the hicolor theme holds it where this program
// was installed (PREFIX/share/icons below PREFIX/bin), in every size found;
// the build tree lays the icons out the same way. Null when none is there.
QIcon applicationIcon(const QString& programDirectory);

}  // namespace host
