#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <functional>
#include <optional>

namespace host {

// The look the desktop prefers, from the XDG desktop portal's Settings
// interface on the session bus: org.freedesktop.appearance's color-scheme
// (1 prefers dark, 2 light, 0 neither) and contrast (1 high), and where the
// desktop has no contrast key GNOME's org.gnome.desktop.a11y.interface
// high-contrast, which GNOME's portal passes on. It asks once without
// waiting for the answer, then follows SettingChanged, taking the signal
// only from the portal's own name.
class PortalLook : public QObject {
  Q_OBJECT

 public:
  struct Preference {
    bool dark = true;  // no preference keeps the widget's own dark look
    bool highContrast = false;
    friend bool operator==(const Preference&, const Preference&) = default;
  };

  // `changed` runs on the main thread whenever the preference changes, the
  // first answer included when it differs from the default.
  PortalLook(QDBusConnection bus, std::function<void(Preference)> changed);

  Preference preference() const;
  // Whether the portal has answered the first question.
  bool answered() const { return answered_; }

 private slots:
  void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

 private:
  // True when it was a setting of ours and sound.
  bool take(const QString& nameSpace, const QString& key, const QVariant& value);
  void tell();

  QDBusConnection bus_;
  std::function<void(Preference)> changed_;
  Preference told_;
  bool answered_ = false;
  std::optional<unsigned> colorScheme_;
  std::optional<unsigned> contrast_;
  std::optional<bool> gnomeHighContrast_;
};

}  // namespace host
