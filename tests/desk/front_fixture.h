// A fixture for the desktop program's logic on the test double: settings at
// their defaults, no game, no window, no sound, and hooks that count polls.
#pragma once
#include <gtest/gtest.h>

#include "app.h"
#include "audio/dsound.h"
#include "common/config.h"
#include "fake_platform.h"
#include "common/host.h"
#include "platform/dialog.h"
#include "scrn.h"
#include "video/vid.h"

struct FrontCounts {
  int nPolls = 0, nCaptureSteps = 0, nListSettings = 0, nSliders = 0;
};
extern FrontCounts counts;

class FrontTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
