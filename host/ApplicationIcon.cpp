/*
 * Gathers an icon from whichever theme sizes exist as regular files; size 48, for example, is
 * looked up at 48x48/apps/vesk-today.png and skipped if missing.
 */
#include "host/ApplicationIcon.h"

#include <QFileInfo>

namespace host {

QIcon applicationIcon(const QString& programDirectory) {
  QIcon icon;
  const QString theme = programDirectory + "/../share/icons/hicolor/";
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString file = theme + QString("%1x%1/apps/vesk-today.png").arg(size);
    if (QFileInfo(file).isFile()) icon.addFile(file, QSize(size, size));
  }
  return icon;
}

}  // namespace host
