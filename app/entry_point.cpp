#include "app/entry_point.h"

#include "framework/exception.h"
#include "res/product/product.h"
#include "ui/tform1.h"

namespace app {

int RunEntryPoint(fw::Application& application, platform::WindowSearch& search, monitor::Services services) {
  try {
    // Only a copy whose title still shows no clock is recognised.
    if (search.Exists(product::kWindowClass, product::kCaption)) application.Terminate();
    application.Initialize();
    application.SetTitle(product::kStartTitle);
    application.SetHelpFile("Quorv.hlp");
    // CreateForm builds the window with the application alone; the services go ahead of it.
    ui::TForm1::ProvideServices(services);
    application.CreateForm(ui::Form1);
    application.Run();
  } catch (const fw::Exception& e) {
    application.ShowException(e);
  }
  return 0;
}

}  // namespace app
