#pragma once

#include <QIcon>
#include <QString>

namespace host {

// The application's icon as the hicolor theme holds it where this program
// was installed (PREFIX/share/icons below PREFIX/bin), in every size found;
// the build tree lays the icons out the same way. Null when none is there.
//
// Each size is decoded by our own PNG decoder when it is first asked for,
// not when the icon is made: Qt's file loading would load every image
// plugin installed to learn the format, and the start would pay for both.
QIcon applicationIcon(const QString& programDirectory);

}  // namespace host
