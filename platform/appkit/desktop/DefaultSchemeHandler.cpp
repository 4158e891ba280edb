/*
 * Asks GIO which application opens a URL scheme and copies its id and program into strings before
 * releasing GIO's object.
 */
#include "platform/appkit/desktop/DefaultSchemeHandler.h"

#include "platform/appkit/desktop/GioLibrary.h"

namespace appkit {

std::optional<SchemeHandler> defaultSchemeHandler(const std::string& scheme) {
  const GioLibrary* gio = GioLibrary::shared();
  if (!gio) return std::nullopt;
  GAppInfo* handler = gio->appInfoGetDefaultForUriScheme(scheme.c_str());
  if (!handler) return std::nullopt;
  const char* id = gio->appInfoGetId(handler);
  const char* executable = gio->appInfoGetExecutable(handler);
  std::optional<SchemeHandler> found;
  if (id && executable) found = SchemeHandler{id, executable};
  // Only after the copy: id and executable point into memory the handler owns.
  gio->objectUnref(handler);
  return found;
}

}  // namespace appkit
