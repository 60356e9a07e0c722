// poScreenCenter centres the window by its outer size, never off the top-left of the
// screen, and reads poDesigned again once the window is placed.
#include "tests/framework/test_support.h"

namespace fwtest {
namespace {

class FormPosition : public HeadlessTest {
 protected:
  fw::Form form{app, "Form1", "Quorvane v1.0", {447, 0, 0, 0}, 289, 138};
};

TEST_F(FormPosition, ScreenCentreUsesTheOuterSizeAndClampsAtZero) {
  struct Case {
    const char* what;
    int screenWidth, screenHeight;
    fw::FrameExtents frame;
    int clientHeight;
    int left, top;
  };
  // The outer window is 295 x 163 with the default frame, 295 x 42 collapsed.
  const Case cases[] = {
      {"desktop", 1024, 768, {3, 3, 22, 3}, 138, 364, 302},
      {"collapsed", 1024, 768, {3, 3, 22, 3}, 17, 364, 363},
      {"smaller screen", 800, 600, {3, 3, 22, 3}, 138, 252, 218},
      {"no frame", 1024, 768, {0, 0, 0, 0}, 138, 367, 315},
      {"uneven frame", 1024, 768, {10, 0, 30, 0}, 138, 362, 300},
      {"screen the window's size", 295, 163, {3, 3, 22, 3}, 138, 0, 0},
      {"screen narrower than the window", 200, 700, {3, 3, 22, 3}, 138, 0, 268},
      {"screen lower than the window", 1024, 100, {3, 3, 22, 3}, 138, 364, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.screenWidth = c.screenWidth;
    host.screenHeight = c.screenHeight;
    host.frame = c.frame;
    form.SetClientHeight(c.clientHeight);
    const auto before = host.WindowChanges().size();
    form.SetPosition(fw::Position::poScreenCenter);
    EXPECT_EQ(form.Left(), c.left);
    EXPECT_EQ(form.Top(), c.top);
    EXPECT_EQ(form.GetPosition(), fw::Position::poDesigned);
    EXPECT_EQ(form.ClientHeight(), c.clientHeight);  // placing does not resize
    ASSERT_EQ(host.WindowChanges().size(), before + 1);
    EXPECT_EQ(host.WindowChanges().back(), fw::WindowProperty::Position);
  }
}

TEST_F(FormPosition, EachUseCentresAnew) {
  form.SetPosition(fw::Position::poScreenCenter);
  EXPECT_EQ(form.Left(), 364);
  host.screenWidth = 1280;
  host.screenHeight = 1024;
  form.SetPosition(fw::Position::poScreenCenter);
  EXPECT_EQ(form.Left(), 492);
  EXPECT_EQ(form.Top(), 430);
  // Setting the designed position does not move the window back.
  form.SetPosition(fw::Position::poDesigned);
  EXPECT_EQ(form.Left(), 492);
}

}  // namespace
}  // namespace fwtest
