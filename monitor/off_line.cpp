// Hanging up and returning the window and the state to off line, seeking a connection.
#include "framework/host.h"
#include "monitor/monitor.h"
#include "res/product/product.h"

namespace monitor {

void Monitor::ShowOffLine(OffLineForm form) {
  // The beacon at rest and both traffic pictures idle.
  for (int i = 1; i < 9; ++i) w_.beacon[i]->SetVisible(false);
  w_.beacon[0]->SetVisible(true);
  w_.Image13.SetVisible(false);
  w_.Image12.SetVisible(false);
  w_.Image10.SetVisible(true);
  w_.Image11.SetVisible(true);
  if (form != OffLineForm::AfterLoss) w_.Label3.SetCaption("OFF LINE");
  w_.Timer1.SetEnabled(false);
  w_.Timer3.SetEnabled(false);
  w_.Timer4.SetEnabled(false);
  state.authPending = 1;
  state.seeking = 1;
  state.onlinePending = 1;
  if (form == OffLineForm::WithHangUpCue) PlayCue("Hangup.wav", false);
  w_.Timer2.SetEnabled(true);
  if (form != OffLineForm::AfterLoss) return;
  // A lost line gets a moment's pause before the window says so; nothing else runs
  // meanwhile, and the clock leaves the title and the caption.
  w_.app.GetHost().Sleep(1000);
  w_.Label3.SetCaption("OFF LINE");
  w_.app.SetTitle(product::kCaption);
  w_.form.SetCaption(product::kCaption);
}

void Monitor::HangUpAll() {
  ConnectionList list(memory_);
  // Without a list nothing is hung up and nothing is reset.
  if (EnumerateConnections(list) != platform::kRasSuccess) return;
  for (std::size_t i = 0; i < list.Size(); ++i) {
    if (s_.ras.HangUp(list.Handle(i)) == platform::kRasSuccess) ShowOffLine(OffLineForm::WithHangUpCue);
  }
  ShowOffLine(OffLineForm::Plain);
}

void Monitor::Label3Click() {
  w_.Timer3.SetEnabled(false);
  HangUpAll();
  if (w_.CheckBox2.Checked()) BeginShutdownCountdown();
}

}  // namespace monitor
