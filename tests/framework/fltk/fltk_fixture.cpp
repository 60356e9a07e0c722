#include "tests/framework/fltk/fltk_fixture.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include "res/product/product.h"
#include "tests/framework/fltk/x_session.h"

namespace fltk_test {

void FltkTest::SetUp() {
  ASSERT_TRUE(XSession::Current() && XSession::Current()->Running()) << "the private X server did not start";
  driver = std::make_unique<XDriver>();
  host = std::make_unique<fw::FltkHost>(HostOptions());
  app = std::make_unique<fw::Application>(*host);
  app->SetTitle("Quorvane v1.0 ");
  app->CreateForm(form);
  host->Show(*app);
  xid = host->WindowId();
  ASSERT_NE(xid, 0u);
  scale = host->Scale();
  // Shown and painted once the background reads as the form's colour.
  ASSERT_TRUE(Until([&] { return PixelAt(TestForm::kBackgroundX, TestForm::kBackgroundY) == fw::clGray; }));
  // Keys go to the window under test, with or without a window manager.
  MoveTo(TestForm::kBackgroundX, TestForm::kBackgroundY);
  driver->Focus(xid);
  Settle();
  form->ClearLog();
}

void FltkTest::TearDown() {
  app.reset();
  host.reset();
  // Let FLTK take the destruction events before the next test shows a new window.
  for (int i = 0; i < 5; ++i) Fl::wait(0.0);
  driver.reset();
}

bool FltkTest::Until(const std::function<bool()>& cond, double limitSeconds) {
  return host->RunUntil(cond, limitSeconds);
}

void FltkTest::Settle() {
  // A round trip through the server: every event it has generated for us so far is then
  // in our queue and gets handled, and what they damaged gets painted.
  XSync(driver->Get(), False);
  XSync(fl_display, False);
  for (int i = 0; i < 3; ++i) Fl::wait(0.0);
  host->UpdateNow(*form);
}

void FltkTest::ClickAt(int x, int y, int button) {
  MoveTo(x, y);
  Settle();
  const std::size_t before = form->log.size();
  driver->Click(button);
  // The release is the last thing the form hears of a click.
  Until(
      [&] {
        for (std::size_t i = before; i < form->log.size(); ++i)
          if (form->log[i].find(".up(") != std::string::npos ||
              form->log[i].find("click") != std::string::npos)
            return true;
        return false;
      },
      2.0);
  Settle();
}

}  // namespace fltk_test
