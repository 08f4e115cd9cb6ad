// Pictures of the shell at 1280x720 for a person to look at, under test-output/shell: the
// loading screen, and the login menu that follows it.
#include "ShellFixture.h"

namespace {

class ShellGallery : public shelltest::ShellProgram {};

TEST_F(ShellGallery, TheLoadingScreenAndTheLoginMenu) {
  Start();
  DeliverDecodes();
  ASSERT_EQ(Message(), "Loading...");
  loop.runFrames(2);
  SaveGallery("1-loading.png");
  RunToReady();
  ASSERT_TRUE(LoginMenu());
  loop.runFrames(2);
  SaveGallery("2-login.png");
}

}  // namespace
