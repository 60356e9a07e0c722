// The tray menu as a host's D-Bus menu client sees it: the layout and its properties, the
// signals that follow a change, clicks, and the update asked for just before it opens.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/tray/argb_pixmap.h"
#include "platform/tray/status_notifier_tray.h"
#include "res/pictures/pictures.h"
#include "tests/platform/tray/session_bus_fixture.h"

namespace qtest {
namespace {

using platform::StatusNotifierTray;
using platform::TrayMenuItem;
using platform::sdbus::MessagePtr;

// One item as read from the wire: its id and its properties, each shown as text.
struct Entry {
  // No real entry has this id: the root is 0 and the test menu uses 1 to 6.
  int id = -1;
  // A sorted map, so comparing two entries does not depend on the order in which the properties
  // were sent.
  std::map<std::string, std::string> props;
  bool operator==(const Entry&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in Entry's namespace. A
// failed comparison then prints an entry like 4{type=separator }.
void PrintTo(const Entry& e, std::ostream* os) {
  *os << e.id << "{";
  for (const auto& [k, v] : e.props) *os << k << "=" << v << " ";
  *os << "}";
}

// Reads an a{sv} of item properties; strings as they are, booleans as "true"/"false",
// integers in decimal.
int ReadProps(sd_bus_message* m, std::map<std::string, std::string>* props) {
  int r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{sv}");
  // Turns "nothing to enter" into an error as well, since callers test for a negative result only.
  if (r <= 0) return -1;
  while ((r = sd_bus_message_enter_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv")) > 0) {
    const char* key = nullptr;
    char type = 0;
    const char* contents = nullptr;
    // The type inside the variant has to be known before reading, because sd-bus is told which
    // type to expect; peeking does not move the read position.
    if (sd_bus_message_read(m, "s", &key) <= 0 || sd_bus_message_peek_type(m, &type, &contents) <= 0)
      return -1;
    std::string value;
    if (std::string(contents) == "s") {
      const char* s = nullptr;
      if (sd_bus_message_read(m, "v", "s", &s) <= 0) return -1;
      value = s;
    } else if (std::string(contents) == "b") {
      // sd-bus stores a boolean through a pointer to int, so a bool here would be overwritten past
      // its end.
      int b = 0;
      if (sd_bus_message_read(m, "v", "b", &b) <= 0) return -1;
      value = b ? "true" : "false";
    } else if (std::string(contents) == "i") {
      std::int32_t i = 0;
      if (sd_bus_message_read(m, "v", "i", &i) <= 0) return -1;
      value = std::to_string(i);
    } else {
      // An unexpected type is stepped over and shown by its signature, "<as>" for a string list,
      // so it turns up in a comparison instead of vanishing.
      if (sd_bus_message_skip(m, "v") < 0) return -1;
      value = std::string("<") + contents + ">";
    }
    (*props)[key] = value;
    if (sd_bus_message_exit_container(m) < 0) return -1;
  }
  // Leaves the message just behind the array, where ReadLayout goes on with the children.
  return sd_bus_message_exit_container(m);
}

struct Layout {
  std::uint32_t revision = 0;
  Entry root;
  std::vector<Entry> items;
};

// Asks for the whole menu and unpacks it. An empty names list requests all properties. On an error
// reply or a wrong shape the result has root id -1 and no items, which the tests' comparisons
// reject.
Layout ReadLayout(Desktop& desktop, StatusNotifierTray& tray, std::vector<std::string> names = {}) {
  Layout layout;
  MessagePtr reply = desktop.CallMenu(tray, "GetLayout", [&](sd_bus_message* m) {
    // Parent 0 is the root, and depth -1 means no limit on the levels returned.
    int r = sd_bus_message_append(m, "ii", 0, -1);
    if (r < 0) return r;
    std::vector<const char*> strv;
    for (const std::string& n : names) strv.push_back(n.c_str());
    // The string list must end in a null pointer; with no names this is its sole element and an
    // empty array is sent.
    strv.push_back(nullptr);
    return sd_bus_message_append_strv(m, const_cast<char**>(strv.data()));
  });
  if (!reply || sd_bus_message_is_method_error(reply.get(), nullptr)) return layout;
  sd_bus_message* m = reply.get();
  // The reply is the revision followed by the root node: its id, its properties and an array of
  // children. ReadProps must consume the properties completely for the array to be next.
  if (sd_bus_message_read(m, "u", &layout.revision) <= 0 ||
      sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "ia{sv}av") <= 0 ||
      sd_bus_message_read(m, "i", &layout.root.id) <= 0 || ReadProps(m, &layout.root.props) < 0 ||
      sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "v") <= 0) {
    return {};
  }
  // The protocol wraps each child in a variant, so there are two layers to enter per item and two
  // to leave before the next one.
  while (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, "(ia{sv}av)") > 0) {
    Entry e;
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "ia{sv}av") <= 0 ||
        sd_bus_message_read(m, "i", &e.id) <= 0 || ReadProps(m, &e.props) < 0 ||
        sd_bus_message_skip(m, "av") < 0 || sd_bus_message_exit_container(m) < 0 ||
        sd_bus_message_exit_container(m) < 0) {
      return {};
    }
    layout.items.push_back(e);
  }
  return layout;
}

// The flags after the label are separator, enabled, shows a check mark, and ticked. An item's
// index is its id minus one, which the tests rely on when they change v[1] for Hang up or v[2] for
// Top Most.
const std::vector<TrayMenuItem> kMenu = {
    {1, "_Show", false, true, false, false},     {2, "_Hang up", false, false, false, false},
    {3, "_Top Most", false, true, true, true},   {4, "", true, true, false, false},
    {5, "_About...", false, true, false, false}, {6, "E_xit", false, true, false, false},
};

// The item is held by pointer, so it keeps one address while it is handed to the test with its
// menu already set. The activation callback is empty because these tests go through the menu only.
std::unique_ptr<StatusNotifierTray> MakeTray() {
  auto tray = std::make_unique<StatusNotifierTray>(platform::ArgbPixmapFromXpm(res::kWindowIconLines),
                                                   "Quorvane", std::function<void()>{});
  tray->SetMenu(kMenu);
  return tray;
}

TEST_F(TrayBusTest, MenuLayoutListsTheItemsWithTheirStates) {
  auto owned = MakeTray();
  StatusNotifierTray& tray = *owned;
  ASSERT_TRUE(desktop().PingItem(tray));
  Layout layout = ReadLayout(desktop(), tray);
  EXPECT_EQ(layout.revision, tray.menu_revision());
  EXPECT_EQ(layout.root, (Entry{0, {{"children-display", "submenu"}}}));
  const std::map<std::string, std::string> plain = {{"enabled", "true"}, {"visible", "true"}};
  // Adds the two common properties to the given ones. insert leaves existing keys alone, so a
  // value passed in extra wins over the plain one.
  auto with = [&](std::map<std::string, std::string> extra) {
    extra.insert(plain.begin(), plain.end());
    return extra;
  };
  // The separator carries its type and nothing else, and only Top Most has toggle properties.
  const std::vector<Entry> expected = {
      {1, with({{"label", "_Show"}})},
      {2, {{"label", "_Hang up"}, {"enabled", "false"}, {"visible", "true"}}},
      {3, with({{"label", "_Top Most"}, {"toggle-type", "checkmark"}, {"toggle-state", "1"}})},
      {4, {{"type", "separator"}}},
      {5, with({{"label", "_About..."}})},
      {6, with({{"label", "E_xit"}})},
  };
  EXPECT_EQ(layout.items, expected);

  // A client that asks for some properties gets those alone.
  Layout labels = ReadLayout(desktop(), tray, {"label", "toggle-state"});
  // Stops the test on a short list, since the lines below index into it.
  ASSERT_EQ(labels.items.size(), 6u);
  EXPECT_EQ(labels.items[2], (Entry{3, {{"label", "_Top Most"}, {"toggle-state", "1"}}}));
  // The separator has neither of the requested properties, yet it must still be listed, with an
  // empty set.
  EXPECT_EQ(labels.items[3], (Entry{4, {}}));

  // One property of one item.
  MessagePtr one = desktop().CallMenu(
      tray, "GetProperty", [](sd_bus_message* m) { return sd_bus_message_append(m, "is", 6, "label"); });
  ASSERT_TRUE(one);
  const char* label = nullptr;
  ASSERT_GT(sd_bus_message_read(one.get(), "v", "s", &label), 0);
  EXPECT_STREQ(label, "E_xit");
  // No item has id 42, and the answer must be a D-Bus error, not an empty value.
  MessagePtr unknown = desktop().CallMenu(
      tray, "GetProperty", [](sd_bus_message* m) { return sd_bus_message_append(m, "is", 42, "label"); });
  ASSERT_TRUE(unknown);
  EXPECT_TRUE(sd_bus_message_is_method_error(unknown.get(), nullptr));
}

// Changes to enabled or checked are announced with ItemsPropertiesUpdated, naming just the items
// that changed; a new label or a different number of items is announced with LayoutUpdated.
TEST_F(TrayBusTest, MenuChangesAreSignalledAsTheKindOfChangeTheyAre) {
  auto owned = MakeTray();
  StatusNotifierTray& tray = *owned;
  ASSERT_TRUE(desktop().PingItem(tray));
  struct Step {
    const char* what;
    std::function<void(std::vector<TrayMenuItem>&)> change;
    int layouts, updates;      // signals so far
    std::vector<int> updated;  // ids in the last ItemsPropertiesUpdated
  };
  // Carried from step to step, so each change applies on top of the earlier ones.
  std::vector<TrayMenuItem> items = kMenu;
  // The first menu was announced before anyone listened; counts start here.
  const int layouts0 = desktop().SignalCount("LayoutUpdated");
  const int updates0 = desktop().SignalCount("ItemsPropertiesUpdated");
  // Counts are totals above the starting values. The last two rows send no property signal, so
  // they still expect the ids {2, 3} of the one before.
  const Step steps[] = {
      {"the same items", [](auto&) {}, 0, 0, {}},
      {"Top Most unticked", [](auto& v) { v[2].checked = false; }, 0, 1, {3}},
      {"on line: Hang up enabled, Top Most ticked",
       [](auto& v) {
         v[1].enabled = true;
         v[2].checked = true;
       },
       0,
       2,
       {2, 3}},
      {"a new label", [](auto& v) { v[0].label = "_Raise"; }, 1, 2, {2, 3}},
      {"an item less", [](auto& v) { v.pop_back(); }, 2, 2, {2, 3}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::uint32_t before = tray.menu_revision();
    step.change(items);
    tray.SetMenu(items);
    // SetMenu only sends; the round trip makes sure its signals have passed through the bus before
    // they are counted.
    ASSERT_TRUE(desktop().PingItem(tray));
    EXPECT_EQ(desktop().SignalCount("LayoutUpdated") - layouts0, step.layouts);
    EXPECT_EQ(desktop().SignalCount("ItemsPropertiesUpdated") - updates0, step.updates);
    // Null until the first property signal has arrived, which is the case in the first step.
    if (sd_bus_message* m = desktop().LastSignal("ItemsPropertiesUpdated")) {
      std::vector<int> ids;
      ASSERT_GT(sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "(ia{sv})"), 0);
      while (sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "ia{sv}") > 0) {
        std::int32_t id = 0;
        std::map<std::string, std::string> props;
        ASSERT_GT(sd_bus_message_read(m, "i", &id), 0);
        ASSERT_GE(ReadProps(m, &props), 0);
        ids.push_back(id);
        // Comparing with the current list also holds in the later steps, because they leave the
        // tick as it was.
        if (id == 3) {
          EXPECT_EQ(props["toggle-state"], items[2].checked ? "1" : "0");
        }
        sd_bus_message_exit_container(m);
      }
      EXPECT_EQ(ids, step.updated);
    }
    // Looked at only once a step has caused a layout signal, so an announcement of the first menu
    // is never mistaken for one.
    sd_bus_message* layout_signal = step.layouts > 0 ? desktop().LastSignal("LayoutUpdated") : nullptr;
    if (sd_bus_message* m = layout_signal) {
      std::uint32_t revision = 0;
      std::int32_t parent = -1;
      ASSERT_GT(sd_bus_message_read(m, "ui", &revision, &parent), 0);
      EXPECT_EQ(parent, 0);
      // Holds because both steps that get here end with a layout change of their own, making the
      // last signal the newest revision.
      EXPECT_EQ(revision, tray.menu_revision());
    }
    // The revision moves for property changes as well as layout changes; setting an identical menu
    // must leave it alone.
    EXPECT_EQ(tray.menu_revision() == before, std::string(step.what) == "the same items");
    Layout layout = ReadLayout(desktop(), tray);
    EXPECT_EQ(layout.revision, tray.menu_revision());
    EXPECT_EQ(layout.items.size(), items.size());
  }
}

TEST_F(TrayBusTest, OnlyClicksOnEnabledItemsReachTheOwner) {
  auto owned = MakeTray();
  StatusNotifierTray& tray = *owned;
  std::vector<int> chosen;
  tray.on_menu_item = [&](int id) { chosen.push_back(id); };
  ASSERT_TRUE(desktop().PingItem(tray));
  struct Click {
    int id;
    const char* type;
    // All ids passed on so far, so a click that must be ignored repeats the list of the row
    // before.
    std::vector<int> chosen;
  };
  // Hovering, the greyed item, the separator, an unknown id and the root must all be ignored, yet
  // each call still gets a normal reply.
  const Click clicks[] = {
      {1, "clicked", {1}}, {1, "hovered", {1}},  {2, "clicked", {1}},  // Hang up is greyed
      {4, "clicked", {1}}, {42, "clicked", {1}}, {0, "clicked", {1}}, {6, "clicked", {1, 6}},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.type);
    MessagePtr reply = desktop().CallMenu(tray, "Event", [&](sd_bus_message* m) {
      // The event is an id, a type, a variant with data and a timestamp; the variant takes two
      // arguments here, its type "i" and the value 0.
      return sd_bus_message_append(m, "isvu", c.id, c.type, "i", 0, 0u);
    });
    ASSERT_TRUE(reply);
    EXPECT_FALSE(sd_bus_message_is_method_error(reply.get(), nullptr));
    EXPECT_EQ(chosen, c.chosen);
  }

  // Several at once: the unknown id comes back as an error, the others are handled in order.
  chosen.clear();
  MessagePtr reply = desktop().CallMenu(tray, "EventGroup", [](sd_bus_message* m) {
    // Three events for the ids 5, 77 and 3. The unknown one sits in the middle to show that it
    // does not stop those after it.
    return sd_bus_message_append(m, "a(isvu)", 3, 5, "clicked", "i", 0, 0u, 77, "clicked", "i", 0, 0u, 3,
                                 "clicked", "i", 0, 0u);
  });
  ASSERT_TRUE(reply);
  const void* errors = nullptr;
  size_t size = 0;
  ASSERT_GE(sd_bus_message_read_array(reply.get(), 'i', &errors, &size), 0);
  // Exactly one id, which also makes it valid to read a single integer from the array below.
  ASSERT_EQ(size, sizeof(std::int32_t));
  EXPECT_EQ(*static_cast<const std::int32_t*>(errors), 77);
  EXPECT_EQ(chosen, (std::vector<int>{5, 3}));
}

TEST_F(TrayBusTest, AboutToShowLetsTheOwnerUpdateAndSaysWhetherItDid) {
  auto owned = MakeTray();
  StatusNotifierTray& tray = *owned;
  bool online = false;
  int asked = 0;
  // Rebuilds the menu from kMenu with only Hang up's state varying, so SetMenu sees a difference
  // just when online has changed since the last opening.
  tray.on_menu_opening = [&] {
    ++asked;
    std::vector<TrayMenuItem> items = kMenu;
    items[1].enabled = online;
    tray.SetMenu(items);
  };
  ASSERT_TRUE(desktop().PingItem(tray));
  // Starts from offline, as kMenu has Hang up disabled, so the four rounds should report no
  // change, change, no change, change.
  for (bool now_online : {false, true, true, false}) {
    SCOPED_TRACE(now_online);
    const bool changes = now_online != online;
    online = now_online;
    MessagePtr reply = desktop().CallMenu(tray, "AboutToShow",
                                          [](sd_bus_message* m) { return sd_bus_message_append(m, "i", 0); });
    ASSERT_TRUE(reply);
    // An int because sd-bus writes booleans that way.
    int need_update = -1;
    ASSERT_GT(sd_bus_message_read(reply.get(), "b", &need_update), 0);
    EXPECT_EQ(need_update != 0, changes);
    // Read after the reply, so the new state must already be in place when the host is told to
    // fetch the layout again.
    EXPECT_EQ(ReadLayout(desktop(), tray).items[1].props["enabled"], online ? "true" : "false");
  }
  // One call for each AboutToShow; the layout reads in between must not ask the owner.
  EXPECT_EQ(asked, 4);
}

}  // namespace
}  // namespace qtest
