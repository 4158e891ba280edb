#pragma once

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include "PlayerFixture.h"

namespace e2e {

// The real player in a private runtime directory, and vesk-today run beside
// it as a user runs it.
class TodayFixture : public player::PlayerFixture {
 protected:
  // Runs vesk-today to its end.
  Run today(const QStringList& arguments) const {
    return runProgram(VESK_TODAY_PROGRAM, arguments, environment(), 20000);
  }

  // The view tree that `vesk-today --describe` prints, with the arguments.
  QJsonObject describe(const QStringList& arguments = {}) const {
    const Run run = today(QStringList{"--describe"} + arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    return document.object();
  }

  // Hands a command to the running player as the desktop's handler does,
  // returning once the player has written the outcome.
  void command(const QString& url) const {
    const Run run = player::PlayerFixture::run({url});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  }

  static QJsonObject view(const QJsonObject& tree, const char* name) {
    return tree["views"].toObject()[name].toObject();
  }
  static QRectF frame(const QJsonObject& tree, const char* name) {
    const QJsonArray f = view(tree, name)["frame"].toArray();
    return QRectF(f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble());
  }
  static bool hidden(const QJsonObject& tree, const char* name) {
    return view(tree, name)["hidden"].toBool();
  }
  static QString text(const QJsonObject& tree, const char* name) {
    return view(tree, name)["string"].toString();
  }

  QTemporaryDir scratch;
};

}  // namespace e2e
