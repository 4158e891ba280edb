// Precompiled into each test target when VESK_PRECOMPILE_HEADERS is on: what
// library.h holds, and GoogleTest, which every test source includes.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cmake/precompiled/library.h"
