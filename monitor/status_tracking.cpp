// Finding a new connection and following its state through the call.
#include "monitor/monitor.h"

namespace monitor {

namespace {

// The status line's text for the states that only show a text; nullptr for the states
// handled on their own and for values the monitor does not know.
const char* PlainStateText(std::int32_t state) {
  switch (state) {
    case platform::RASCS_OpenPort:
      return "OPEN PORT";
    case platform::RASCS_PortOpened:
      return "PORT OPENED";
    case platform::RASCS_ConnectDevice:
      return "CONNECTING";
    case platform::RASCS_DeviceConnected:
      return "CONNECTING";
    case platform::RASCS_AuthNotify:
      return "AUTH NOTIFY";
    case platform::RASCS_AuthRetry:
      return "AUTH RETRY";
    case platform::RASCS_AuthCallback:
      return "AUTH CALL BACK";
    case platform::RASCS_AuthChangePassword:
      return "CHANGE PASSWORD";
    case platform::RASCS_AuthProject:
      return "AUTH PROJECT";
    case platform::RASCS_AuthLinkSpeed:
      return "LINK SPEED";
    case platform::RASCS_AuthAck:
      return "AUTHA CHECK";
    case platform::RASCS_ReAuthenticate:
      return "REAUTHENTICATE";
    case platform::RASCS_PrepareForCallback:
      return "PREPARE FOR CB";
    case platform::RASCS_WaitForModemReset:
      return "MODEM RESET";
    case platform::RASCS_WaitForCallback:
      return "WAIT FOR CB";
    case platform::RASCS_Interactive:
      return "INTERACTIVE";
    case platform::RASCS_RetryAuthentication:
      return "RETRY AUTH";
    case platform::RASCS_CallbackSetByCaller:
      return "CBSB CALLER";
    case platform::RASCS_PasswordExpired:
      return "PASS EXPIRED";
    default:
      return nullptr;
  }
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
    w_.Timer3.SetEnabled(true);
    state.watchedConn = list.Handle(i);
  }
}

void Monitor::Timer3Timer() {
  platform::RASCONNSTATUSA status{};
  status.dwSize = sizeof(platform::RASCONNSTATUSA);
  if (s_.ras.GetConnectStatus(state.watchedConn, &status) != platform::kRasSuccess) {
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
