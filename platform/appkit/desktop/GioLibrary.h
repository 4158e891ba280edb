#pragma once

// Qt's "signals" keyword macro would rename a member of GIO's D-Bus structs
// wherever a Qt header comes first.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace appkit {

// GIO's calls that the scheme-handler launcher makes, from the library loaded
// on first use rather than at start: most runs of the widget never open a URL,
// and GIO with GObject costs about a megabyte of memory once mapped. Only
// GIO's headers are used at build time; nothing links against it.
struct GioLibrary {
  // The library, loaded once; null when it cannot be loaded (then no handler
  // can be found, as on a desktop without one).
  static const GioLibrary* shared();

  GDesktopAppInfo* (*desktopAppInfoNew)(const char* desktopId);
  GAppInfo* (*appInfoGetDefaultForUriScheme)(const char* scheme);
  gboolean (*appInfoEqual)(GAppInfo* a, GAppInfo* b);
  const char* (*appInfoGetId)(GAppInfo* info);
  const char* (*appInfoGetExecutable)(GAppInfo* info);
  gboolean (*appInfoLaunchUris)(GAppInfo* info, GList* uris, GAppLaunchContext* context,
                                GError** error);
  gboolean (*desktopAppInfoLaunchUrisAsManager)(GDesktopAppInfo* info, GList* uris,
                                                GAppLaunchContext* context, GSpawnFlags flags,
                                                GSpawnChildSetupFunc setup, gpointer setupData,
                                                GDesktopAppLaunchCallback launched,
                                                gpointer launchedData, GError** error);
  GType (*desktopAppInfoGetType)();
  GAppLaunchContext* (*appLaunchContextNew)();
  void (*appLaunchContextSetenv)(GAppLaunchContext* context, const char* name, const char* value);
  void (*appLaunchContextUnsetenv)(GAppLaunchContext* context, const char* name);
  // GObject's and GLib's, reached through GIO's own dependencies.
  void (*objectUnref)(gpointer object);
  gboolean (*typeCheckInstanceIsA)(GTypeInstance* instance, GType type);
  gchar** (*getEnviron)();
  void (*strfreev)(gchar** strings);

  // What G_IS_DESKTOP_APP_INFO tests.
  bool isDesktopAppInfo(gpointer object) const {
    return object &&
           typeCheckInstanceIsA(static_cast<GTypeInstance*>(object), desktopAppInfoGetType());
  }
};

}  // namespace appkit
