// The item as a tray host sees it: registration with the watcher, the tooltip and its
// signal, clicks, and the icon and fixed properties it reads.
#include <unistd.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tray/argb_pixmap.h"
#include "platform/tray/status_notifier_names.h"
#include "platform/tray/status_notifier_tray.h"
#include "res/pictures/pictures.h"
#include "tests/platform/tray/session_bus_fixture.h"

namespace qtest {
namespace {

using platform::ArgbPixmapFromXpm;
using platform::StatusNotifierTray;
using platform::sdbus::MessagePtr;
namespace sni = platform::sni;

// Each test puts a tray item on the fixture's private bus and lets the desktop connection query or
// call it, so the checks rest mostly on what came over the wire. ReadToolTip and ReadIcon unpack
// property replies into plain structs whose default values stand for a reply that could not be
// read. The item and the desktop are pumped together inside the desktop's calls, so a test needs
// no thread of its own. Apart from the registration test, each one pings the item first and starts
// only once it answers.
struct ToolTip {
  std::string icon_name;
  int pixmaps = -1;
  std::string title;
  std::string description;
};

// Reads the ToolTip property as a host does; pixmaps stays -1 when the reply has the wrong shape.
ToolTip ReadToolTip(Desktop& desktop, StatusNotifierTray& tray) {
  ToolTip tip;
  MessagePtr reply = desktop.GetItemProperty(tray, "ToolTip");
  if (!reply) return tip;
  sd_bus_message* m = reply.get();
  const char* icon = nullptr;
  const char* title = nullptr;
  const char* description = nullptr;
  // The value is a variant around a struct, and sd-bus reads strictly in sequence, so each layer
  // is entered in wire order: icon name, pixmap array, title, description. Zero counts as failure
  // too, since it means there was nothing left to enter or read.
  if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, "(sa(iiay)ss)") <= 0 ||
      sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "sa(iiay)ss") <= 0 ||
      sd_bus_message_read(m, "s", &icon) <= 0 ||
      sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "(iiay)") <= 0) {
    return tip;
  }
  int pixmaps = 0;
  while (sd_bus_message_skip(m, "(iiay)") > 0) ++pixmaps;
  // The array must be left before the title can be read, and sd-bus refuses to leave one with
  // unread elements; the skipping loop above has used them all up.
  if (sd_bus_message_exit_container(m) < 0 || sd_bus_message_read(m, "ss", &title, &description) <= 0)
    return tip;
  // The three pointers lead into the reply's own memory, so the strings are copied here, before
  // the reply is released on return.
  return {icon, pixmaps, title, description};
}

StatusNotifierTray MakeTray(std::function<void()> on_activate = {}) {
  return StatusNotifierTray(ArgbPixmapFromXpm(res::kWindowIconLines), "Quorvane", std::move(on_activate));
}

// The watcher holds its name before the item exists, so this covers the plain start; a watcher
// that arrives later is a separate case.
TEST_F(TrayBusTest, RegistersOnceWithTheWatcherUnderItsOwnName) {
  ASSERT_TRUE(desktop().BecomeWatcher());
  StatusNotifierTray tray = MakeTray();
  // The name is built from the process id and a 1: process 4242 gives
  // org.kde.StatusNotifierItem-4242-1.
  EXPECT_EQ(tray.service_name(), "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1");
  ASSERT_TRUE(desktop().PumpUntil(tray, [&] { return !desktop().registrations().empty(); }));

  // The registered name belongs to the connection that registered it, so the host can
  // reach the item through it.
  const Desktop::Registration& registration = desktop().registrations().front();
  EXPECT_EQ(registration.service, tray.service_name());
  EXPECT_EQ(desktop().NameOwner(tray.service_name()), registration.sender);
  // A second registration sent by mistake would have passed through the bus by the end of this
  // round trip, so the count below would show it.
  ASSERT_TRUE(desktop().PingItem(tray));
  EXPECT_EQ(desktop().registrations().size(), 1u);
}

TEST_F(TrayBusTest, TooltipFollowsTheTitleWithOneSignalPerChange) {
  StatusNotifierTray tray = MakeTray();
  ASSERT_TRUE(desktop().PingItem(tray));
  ToolTip initial = ReadToolTip(desktop(), tray);
  // Before any SetTooltip the item falls back on the title it was constructed with.
  EXPECT_EQ(initial.title, "Quorvane");
  EXPECT_EQ(initial.pixmaps, 0);

  // Each row sets a text, then reads the tooltip back. The reply travels behind any signal
  // the item sent before it, so the count is final once the reply is in.
  struct Step {
    const char* text;
    const char* description;
    // A running total since the start of the test, so a row that changes nothing repeats the
    // number of the row above.
    int signals;
  };
  // The first text differs from the initial title, so it already counts as a change. Repeated rows
  // must stay silent: the second keeps the total at 1, and the last row, which changes both text
  // and description, adds one signal, from 4 to 5.
  const Step steps[] = {
      {"Quorvane v1.0 ", "", 1},
      {"Quorvane v1.0 ", "", 1},
      {"00:12:34", "", 2},
      {"00:12:35", "", 3},
      {"00:12:35", "", 3},
      {"00:12:35", "ON LINE\nsent 1.2 kB, received 30 kB", 4},  // the description alone changes
      {"00:12:35", "ON LINE\nsent 1.2 kB, received 30 kB", 4},
      {"Quorvane v1.0 ", "", 5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text);
    tray.SetTooltip(step.text, step.description);
    ToolTip tip = ReadToolTip(desktop(), tray);
    EXPECT_EQ(tip.icon_name, "");
    EXPECT_EQ(tip.pixmaps, 0);
    EXPECT_EQ(tip.title, step.text);
    EXPECT_EQ(tip.description, step.description);
    EXPECT_EQ(desktop().SignalCount("NewToolTip"), step.signals);
  }
  EXPECT_EQ(tray.tooltip(), "Quorvane v1.0 ");
}

TEST_F(TrayBusTest, OnlyActivateRunsTheCallback) {
  int activations = 0;
  StatusNotifierTray tray = MakeTray([&] { ++activations; });
  ASSERT_TRUE(desktop().PingItem(tray));
  struct Click {
    const char* member;
    // Selects which arguments are appended below: two coordinates for "ii", a distance and an
    // orientation for "is".
    const char* signature;
    int activations;
  };
  const Click clicks[] = {
      {"ContextMenu", "ii", 0}, {"SecondaryActivate", "ii", 0}, {"Scroll", "is", 0},
      {"Activate", "ii", 1},    {"Activate", "ii", 2},
  };
  for (const Click& click : clicks) {
    SCOPED_TRACE(click.member);
    MessagePtr reply = desktop().CallItem(tray, sni::kItemInterface, click.member, [&](sd_bus_message* m) {
      return std::string(click.signature) == "ii" ? sd_bus_message_append(m, "ii", 100, 200)
                                                  : sd_bus_message_append(m, "is", 1, "vertical");
    });
    // Calls that do not activate must still get a normal reply, and for Activate the callback must
    // have run by the time the reply is in.
    ASSERT_TRUE(reply);
    EXPECT_FALSE(sd_bus_message_is_method_error(reply.get(), nullptr));
    EXPECT_EQ(activations, click.activations);
  }
}

// Reads the pixel at (x, y) of the first pixmap in IconPixmap as its four bytes.
struct IconReading {
  int count = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;
};

// Counts every pixmap but keeps the size and bytes of the last one only, so callers check that
// count is 1 before relying on the rest. A missing or misshapen reply gives a count of 0.
IconReading ReadIcon(Desktop& desktop, StatusNotifierTray& tray) {
  IconReading icon;
  MessagePtr reply = desktop.GetItemProperty(tray, "IconPixmap");
  if (!reply) return icon;
  sd_bus_message* m = reply.get();
  if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, "a(iiay)") <= 0 ||
      sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "(iiay)") <= 0) {
    return icon;
  }
  while (sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "iiay") > 0) {
    ++icon.count;
    const void* data = nullptr;
    size_t size = 0;
    if (sd_bus_message_read(m, "ii", &icon.width, &icon.height) <= 0 ||
        sd_bus_message_read_array(m, 'y', &data, &size) < 0) {
      // Drops what was read so far, so that a half-read icon cannot pass for a whole one.
      return {};
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The array still belongs to the message, which goes away on return, hence the copy.
    icon.bytes.assign(bytes, bytes + size);
    sd_bus_message_exit_container(m);
  }
  return icon;
}

TEST_F(TrayBusTest, IconPixmapIsTheWindowIconInNetworkByteOrder) {
  StatusNotifierTray tray = MakeTray();
  ASSERT_TRUE(desktop().PingItem(tray));
  IconReading icon = ReadIcon(desktop(), tray);
  // These are assertions that stop the test, because the pixel offsets below assume one 32 by 32
  // picture of 4 bytes a pixel, 4096 bytes in all.
  ASSERT_EQ(icon.count, 1);
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  ASSERT_EQ(icon.bytes.size(), 32u * 32u * 4u);

  // Known pixels of the picture: transparent, black, the screen's green, the cable's yellow.
  struct Pixel {
    int x, y;
    // Listed in wire order, alpha first. Native 32-bit values copied unchanged on a little-endian
    // machine would put blue first and fail on the coloured pixels.
    std::uint8_t a, r, g, b;
  };
  const Pixel pixels[] = {
      {0, 0, 0x00, 0x00, 0x00, 0x00},
      {2, 1, 0xFF, 0x00, 0x00, 0x00},
      {7, 4, 0xFF, 0x00, 0xFF, 0x00},
      {5, 16, 0xFF, 0xFF, 0xFF, 0x00},
  };
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
    // Rows follow each other without padding: pixel (5, 16) is number 16 * 32 + 5 = 517, so its
    // bytes start at 2068.
    const std::size_t at = (static_cast<std::size_t>(p.y) * 32 + static_cast<std::size_t>(p.x)) * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(icon.bytes.begin() + at, icon.bytes.begin() + at + 4),
              (std::vector<std::uint8_t>{p.a, p.r, p.g, p.b}));
  }
}

TEST_F(TrayBusTest, HostsReadTheItemsDescription) {
  StatusNotifierTray tray = MakeTray();
  ASSERT_TRUE(desktop().PingItem(tray));
  MessagePtr reply = desktop().CallItem(
      tray, "org.freedesktop.DBus.Properties", "GetAll",
      [](sd_bus_message* m) { return sd_bus_message_append(m, "s", sni::kItemInterface); });
  ASSERT_TRUE(reply);
  ASSERT_FALSE(sd_bus_message_is_method_error(reply.get(), nullptr));
  std::map<std::string, std::string> strings;
  // Starts as the wrong answer, so a reply without ItemIsMenu fails the check instead of passing
  // by default.
  bool item_is_menu = true;
  std::string menu;
  // The callback runs with the message standing at the named entry's value and has to consume it,
  // or the next entry could not be read.
  int r = platform::sdbus::ReadDictionary(reply.get(), [&](std::string_view name) {
    std::string text;
    // ReadVariant consumes the value whatever its type; the path is read here by hand.
    if (name == "ItemIsMenu") {
      platform::sdbus::ReadVariant(reply.get(), &item_is_menu);
      return true;
    }
    if (name == "Menu") {
      const char* path = nullptr;
      // An object path is a different D-Bus type from a string, so the variant is opened as "o"
      // and left again to let the dictionary walk go on.
      if (sd_bus_message_enter_container(reply.get(), SD_BUS_TYPE_VARIANT, "o") <= 0) return false;
      if (sd_bus_message_read_basic(reply.get(), SD_BUS_TYPE_OBJECT_PATH, &path) > 0) menu = path;
      sd_bus_message_exit_container(reply.get());
      return true;
    }
    // Properties of other types, such as the pixmaps, are passed over and get no entry in the map.
    if (platform::sdbus::ReadVariant(reply.get(), &text)) strings[std::string(name)] = text;
    return true;
  });
  ASSERT_GE(r, 0);
  EXPECT_EQ(strings["Category"], "Communications");
  EXPECT_EQ(strings["Id"], "quorvane");
  EXPECT_EQ(strings["Title"], "Quorvane");
  EXPECT_EQ(strings["Status"], "Active");
  EXPECT_EQ(strings["IconName"], "quorvane");
  EXPECT_FALSE(item_is_menu);
  EXPECT_EQ(menu, "/MenuBar");
}

}  // namespace
}  // namespace qtest
