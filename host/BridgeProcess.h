#pragma once

#include <iosfwd>
#include <memory>
#include <string>

class QProcess;

namespace host {

// While it lives, vesk-mpris runs beside the widget when the desktop hands
// vesk:// URLs to it (its entry, vesk-mpris.desktop, is the default handler)
// and nothing writes the container yet: the bridge is what shows an MPRIS
// player's track and carries the buttons' commands, and it acts only while it
// runs. The program started is the one the handler's entry names. A bridge
// or vesk-player that already answers on its socket is left to it, so a
// session has one bridge however the two were started. With any other
// handler (vesk-player, as in the demo and the tests) nothing is started.
//
// The bridge it started stops when it goes, and with the widget's process
// if that is killed.
class BridgeProcess {
 public:
  // The desktop entry whose program is started.
  static constexpr char kBridgeEntry[] = "vesk-mpris.desktop";

  explicit BridgeProcess(std::ostream& err);
  ~BridgeProcess();
  BridgeProcess(const BridgeProcess&) = delete;
  BridgeProcess& operator=(const BridgeProcess&) = delete;

 private:
  void start(const std::string& program);

  std::ostream& err_;
  std::unique_ptr<QProcess> bridge_;
};

}  // namespace host
