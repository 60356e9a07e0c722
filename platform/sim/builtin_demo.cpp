// The demo's script: one typical call, end to end, about once a minute.
#include "platform/sim/simulated_line.h"

namespace platform {

std::string_view SimulatedLine::BuiltInDemo() {
  return R"(# A typical dial-up call, repeated about once a minute.
#
# The call appears one second into the cycle, so after a hang-up (which starts a new cycle
# once the line has dropped) the next call shows up within a few seconds.
at 1000   connect "Demo ISP"
# The port stays open for two seconds: the monitor looks for new connections only every
# 1.5 s, and the first state should still be readable once it has noticed the call.
at 1000   state OPEN_PORT
at 3000   state PORT_OPENED
at 3600   state CONNECT_DEVICE
at 4200   state DEVICE_CONNECTED
at 4800   state ALL_DEVICES_CONNECTED
# Authentication takes longer than the other steps because the monitor holds its display
# while the authentication cue plays; the call must still be authenticating when it ends.
at 5400   state AUTHENTICATE
# About one 100 ms status tick, so the cue for it sounds once.
at 6600   state AUTHENTICATED
at 6750   state CONNECTED
# Web browsing: more received than sent, in bursts the traffic lights can show.
at 6750   rate tx=1800 rx=9600
at 6750   burst tx=250 rx=400
# Forty seconds on line, then the far end drops the call.
at 46750  state DISCONNECTED
at 48250  drop
# A few seconds without a connection before the next call.
repeat 51500
)";
}

}  // namespace platform
