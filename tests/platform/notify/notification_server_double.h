#pragma once
// A small stand-in for the desktop's notification server on a private session bus: it takes
// org.freedesktop.Notifications, records every Notify and CloseNotification, answers at once
// or not at all (a hung server), and sends the signals a user's click makes a server send.
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qtest {

class NotificationServerDouble {
 public:
  struct Received {
    std::string app_name;
    std::uint32_t replaces_id = 0;
    std::string icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    int urgency = -1;  // the urgency hint, -1 without one
    std::string desktop_entry;
    int expire_ms = 0;
    std::uint32_t id = 0;  // the id it was given (0 while unanswered)
  };

  explicit NotificationServerDouble(const std::string& address);
  ~NotificationServerDouble();
  NotificationServerDouble(const NotificationServerDouble&) = delete;
  NotificationServerDouble& operator=(const NotificationServerDouble&) = delete;

  // Exports the server object and takes the server's name.
  bool Serve();
  // A hung server keeps the calls and never answers them.
  void SetHung(bool hung) { hung_ = hung; }

  bool EmitActionInvoked(std::uint32_t id, const std::string& key);
  bool EmitClosed(std::uint32_t id, std::uint32_t reason);

  sd_bus* bus() const { return bus_; }
  const std::vector<Received>& notifications() const { return notifications_; }
  const std::vector<std::uint32_t>& closed() const { return closed_; }

 private:
  static int OnNotify(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnClose(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnCapabilities(sd_bus_message* m, void* userdata, sd_bus_error* error);

  sd_bus* bus_ = nullptr;
  sd_bus_slot* object_ = nullptr;
  bool hung_ = false;
  std::uint32_t next_id_ = 41;
  std::vector<Received> notifications_;
  std::vector<std::uint32_t> closed_;
  std::vector<sd_bus_message*> unanswered_;
};

// Runs every given bus side (the client's Process and the peers' connections) as a GUI loop
// would, until done() holds or the limit passes.
struct PumpedBus {
  std::function<int()> fd;
  std::function<int()> events;
  std::function<std::uint64_t()> timeout;
  std::function<void()> process;
};
PumpedBus Peer(sd_bus* bus);
bool PumpUntil(const std::vector<PumpedBus>& sides, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace qtest
