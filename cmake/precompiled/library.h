// Precompiled into each library, program and test target when
// VESK_PRECOMPILE_HEADERS is on: the standard and Qt headers that most of
// their sources include, parsed once a target instead of once a source. Qt's
// headers come only where the target links that Qt module (Qt's targets
// define QT_CORE_LIB and QT_GUI_LIB), so no source can lean on a module its
// target lacks. The plain build goes without them, so a source that forgets
// an include still fails there.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef QT_CORE_LIB
#include <QByteArray>
#include <QObject>
#include <QString>
#endif

#ifdef QT_GUI_LIB
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#endif
