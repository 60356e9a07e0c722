// Finding a new connection and following its state through the call.
#include "monitor/monitor.h"

namespace monitor {

namespace {

// The states that only set the status line's text. The others are handled on their own,
// and values not listed here leave the text as it is.
struct StateText {
  std::int32_t state;
  const char* text;
};
constexpr StateText kPlainStates[] = {
    {platform::RASCS_OpenPort, "OPEN PORT"},
    {platform::RASCS_PortOpened, "PORT OPENED"},
    {platform::RASCS_ConnectDevice, "CONNECTING"},
    {platform::RASCS_DeviceConnected, "CONNECTING"},
    {platform::RASCS_AuthNotify, "AUTH NOTIFY"},
    {platform::RASCS_AuthRetry, "AUTH RETRY"},
    {platform::RASCS_AuthCallback, "AUTH CALL BACK"},
    {platform::RASCS_AuthChangePassword, "CHANGE PASSWORD"},
    {platform::RASCS_AuthProject, "AUTH PROJECT"},
    {platform::RASCS_AuthLinkSpeed, "LINK SPEED"},
    {platform::RASCS_AuthAck, "AUTHA CHECK"},  // the product's own text: keep it as it is
    {platform::RASCS_ReAuthenticate, "REAUTHENTICATE"},
    {platform::RASCS_PrepareForCallback, "PREPARE FOR CB"},
    {platform::RASCS_WaitForModemReset, "MODEM RESET"},
    {platform::RASCS_WaitForCallback, "WAIT FOR CB"},
    {platform::RASCS_Interactive, "INTERACTIVE"},
    {platform::RASCS_RetryAuthentication, "RETRY AUTH"},
    {platform::RASCS_CallbackSetByCaller, "CBSB CALLER"},
    {platform::RASCS_PasswordExpired, "PASS EXPIRED"},
};

const char* PlainStateText(std::int32_t state) {
  for (const StateText& s : kPlainStates)
    if (s.state == state) return s.text;
  return nullptr;
}

}  // namespace

void Monitor::Timer2Timer() {
  if (state.seeking != 1) return;
  ConnectionList list(memory_);
  if (EnumerateConnections(list) != platform::kRasSuccess) return;
  // Every listed connection is taken in turn; the last one is the one watched.
  for (std::size_t i = 0; i < list.Size(); ++i) {
    w_.Timer2.SetEnabled(false);
    state.seeking = 0;
    PlayCue("Dial.wav", false);
    dropNoted_ = false;
    w_.Timer3.SetEnabled(true);
    state.watchedConn = list.Handle(i);
  }
}

void Monitor::Timer3Timer() {
  platform::RASCONNSTATUSA status{};
  status.dwSize = sizeof(platform::RASCONNSTATUSA);
  if (s_.ras.GetConnectStatus(state.watchedConn, &status) != platform::kRasSuccess) {
    NoteLineDropped();
    ShowOffLine(OffLineForm::AfterLoss);
    return;
  }
  // Before each waiting cue the status line is painted at once, so its new text stays on
  // the screen while the sound holds up the thread.
  switch (status.rasconnstate) {
    case platform::RASCS_AllDevicesConnected:
      w_.Label3.SetCaption("ALL CONNECTED");
      w_.Timer4.SetEnabled(true);
      return;
    case platform::RASCS_Authenticate:
      if (state.authPending != 1) return;
      w_.Label3.SetCaption("AUTHENTICATING");
      w_.Label3.Update();
      w_.Timer4.SetEnabled(true);
      state.authPending = 0;
      PlayCue("Auth.wav", true);
      return;
    case platform::RASCS_Authenticated:
      w_.Label3.SetCaption("AUTHENTICATED");
      w_.Label3.Update();
      PlayCue("AuthOk.wav", true);
      return;
    case platform::RASCS_Connected:
      if (state.onlinePending != 1) return;
      w_.Label3.SetCaption("ON LINE");
      w_.Label3.Update();
      w_.Timer1.SetEnabled(true);
      w_.Timer4.SetEnabled(true);
      state.wasOnline = 1;
      PlayCue("Online.wav", true);
      state.onlinePending = 0;
      return;
    case platform::RASCS_Disconnected:
      NoteLineDropped();
      w_.Label3.SetCaption("DISCONNECTING");
      w_.Label3.Update();
      w_.Timer1.SetEnabled(false);
      state.onlinePending = 1;
      state.authPending = 1;
      if (w_.CheckBox2.Checked()) BeginShutdownCountdown();
      if (state.wasOnline == 1) PlayCue("Hangup.wav", false);
      state.wasOnline = 0;
      return;
    default:
      // Unknown values leave the status line as it is.
      if (const char* text = PlainStateText(status.rasconnstate)) w_.Label3.SetCaption(text);
      return;
  }
}

}  // namespace monitor
