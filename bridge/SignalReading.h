#pragma once

#include <dbus/dbus.h>

#include <QString>
#include <optional>

#include "bridge/PlayerChanges.h"

namespace bridge {

// Every MPRIS player's objects live at this path.
inline constexpr char kMprisObjectPath[] = "/org/mpris/MediaPlayer2";
// What an MPRIS player's PropertiesChanged or Seeked signal says, read from
// libdbus's own message without Qt's demarshalling: only the properties the
// bridge uses, each checked for its type and no larger than TrackMetadata.h
// keeps (longer texts are not even decoded, artists past the cap not read),
// with everything else skipped. Values come out as plain Qt types
// (QString, QStringList, QDBusObjectPath, numbers, bool, and QVariantMap for
// Metadata), as trackFromMetadata reads them. None for any other message.
std::optional<PlayerChanges> readPlayerSignal(DBusMessage* message);

}  // namespace bridge
