/*
 * Opens GIO at run time and fills one table of function pointers, which callers reach through
 * shared(). The table is handed out only when each symbol was found, so a non-null result means
 * its pointers can be called without further checks.
 */
#include "platform/appkit/desktop/GioLibrary.h"

#include <dlfcn.h>

namespace appkit {

namespace {
template <typename Function>
bool resolve(void* library, const char* name, Function& into) {
  // The member's own type is deduced as Function, so the cast always matches the pointer being
  // filled.
  into = reinterpret_cast<Function>(::dlsym(library, name));
  return into != nullptr;
}

const GioLibrary* load() {
  // Kept loaded for the process's life: the launcher's worker calls into it.
  void* library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static GioLibrary gio;
  // The chain stops at the first missing symbol and leaves the later pointers null, but then load
  // returns null and no caller sees the table.
  const bool complete =
      resolve(library, "g_desktop_app_info_new", gio.desktopAppInfoNew) &&
      resolve(library, "g_app_info_get_default_for_uri_scheme",
              gio.appInfoGetDefaultForUriScheme) &&
      resolve(library, "g_app_info_equal", gio.appInfoEqual) &&
      resolve(library, "g_app_info_get_id", gio.appInfoGetId) &&
      resolve(library, "g_app_info_get_executable", gio.appInfoGetExecutable) &&
      resolve(library, "g_app_info_launch_uris", gio.appInfoLaunchUris) &&
      resolve(library, "g_desktop_app_info_launch_uris_as_manager",
              gio.desktopAppInfoLaunchUrisAsManager) &&
      resolve(library, "g_desktop_app_info_get_type", gio.desktopAppInfoGetType) &&
      resolve(library, "g_app_launch_context_new", gio.appLaunchContextNew) &&
      resolve(library, "g_app_launch_context_setenv", gio.appLaunchContextSetenv) &&
      resolve(library, "g_app_launch_context_unsetenv", gio.appLaunchContextUnsetenv) &&
      resolve(library, "g_object_unref", gio.objectUnref) &&
      resolve(library, "g_type_check_instance_is_a", gio.typeCheckInstanceIsA) &&
      resolve(library, "g_get_environ", gio.getEnviron) &&
      resolve(library, "g_strfreev", gio.strfreev);
  return complete ? &gio : nullptr;
}
}  // namespace

const GioLibrary* GioLibrary::shared() {
  // The static runs load once, even when threads arrive together, and a failure is remembered too:
  // later calls get null without another try.
  static const GioLibrary* const gio = load();
  return gio;
}

}  // namespace appkit
