// mpris_stress_player: a player that loads vesk-mpris, for bench/mpris_stress.py.
//
//   mpris_stress_player churn ART_URL INTERVAL_MS
//   mpris_stress_player flood PER_SECOND SECONDS
//
// Either way it stays on the bus afterwards, answering, until killed.

#include <QCoreApplication>
#include <QTimer>
#include <iostream>

#include "StressPlayer.h"

using bench::StressPlayer;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  StressPlayer player;
  if (args.size() != 4 || !player.start()) {
    std::cerr
        << "usage: mpris_stress_player churn ART_URL INTERVAL_MS | flood PER_SECOND SECONDS\n";
    return 2;
  }
  std::cout << "ready" << std::endl;
  if (args[1] == "churn") {
    player.churn(args[2], std::chrono::milliseconds(args[3].toInt()));
  } else {
    // Once the bridge has seen the player.
    QTimer::singleShot(1500, [&] { player.flood(args[2].toInt(), args[3].toInt()); });
  }
  return QCoreApplication::exec();
}
