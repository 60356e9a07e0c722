// The exported /MenuBar object: the tray menu over com.canonical.dbusmenu. Hosts read the
// layout once, then follow LayoutUpdated and ItemsPropertiesUpdated, and send an Event of
// type "clicked" when an item is chosen.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tray/status_notifier_names.h"
#include "platform/tray/status_notifier_tray.h"

namespace platform {

namespace {

constexpr std::uint32_t kMenuVersion = 3;
constexpr const char* kUnknownId = "com.canonical.dbusmenu.Error.UnknownId";

// An empty list of names asks for all properties.
bool Wanted(const std::vector<std::string>& names, std::string_view key) {
  return names.empty() || std::find(names.begin(), names.end(), key) != names.end();
}

// sd-bus hands over a newly allocated array of newly allocated strings, so both levels are freed
// here once the names are copied. The names are appended to whatever the vector already holds.
int ReadNames(sd_bus_message* m, std::vector<std::string>* names) {
  char** strv = nullptr;
  int r = sd_bus_message_read_strv(m, &strv);
  if (r < 0) return r;
  for (char** s = strv; s != nullptr && *s != nullptr; ++s) {
    names->emplace_back(*s);
    free(*s);
  }
  free(strv);
  return 0;
}

// The array read here lies in the message's own memory, so the ids are copied out to outlive it.
// The size is in bytes: 12 bytes make 3 ids.
int ReadIds(sd_bus_message* m, std::vector<int>* ids) {
  const void* data = nullptr;
  size_t size = 0;
  int r = sd_bus_message_read_array(m, 'i', &data, &size);
  if (r < 0) return r;
  const auto* values = static_cast<const std::int32_t*>(data);
  ids->assign(values, values + size / sizeof(std::int32_t));
  return 0;
}

}  // namespace

// Registers this object as the userdata that the static handlers cast back, so it must stay at its
// address for as long as the slot is held. The bus must already be open.
bool StatusNotifierTray::ExportMenu() {
  sd_bus_slot* slot = nullptr;
  if (sd_bus_add_object_vtable(bus_.get(), &slot, sni::kMenuPath, sni::kMenuInterface, MenuVtable(), this) <
      0) {
    return false;
  }
  menu_slot_.reset(slot);
  return true;
}

// The pointer leads into menu_ and is void once SetMenu replaces the list. Callers handle id 0,
// the menu itself, before they look here.
const TrayMenuItem* StatusNotifierTray::FindItem(int id) const {
  auto found = std::find_if(menu_.begin(), menu_.end(), [id](const TrayMenuItem& i) { return i.id == id; });
  return found == menu_.end() ? nullptr : &*found;
}

// Tested against the menu as it is now, so a click on an item that has since been removed or
// disabled is dropped.
bool StatusNotifierTray::Clickable(int id) const {
  const TrayMenuItem* item = FindItem(id);
  return item != nullptr && !item->separator && item->enabled;
}

namespace {

// The properties of one item, or of the menu itself for id 0.
struct MenuProp {
  // AppendValue picks the member by type: text for 's', number for 'b' and 'i'.
  const char* key;
  char type;  // 's', 'b' or 'i'
  std::string text;
  int number = 0;
};

// The single source of item properties for layouts, group replies, single reads and update
// signals, so these agree with one another. Callers pass a default-constructed TrayMenuItem for
// the menu itself, which relies on its default id being 0.
std::vector<MenuProp> PropsOf(const TrayMenuItem& item) {
  if (item.id == 0) return {{"children-display", 's', "submenu"}};
  if (item.separator) return {{"type", 's', "separator"}};
  std::vector<MenuProp> props = {
      {"label", 's', item.label}, {"enabled", 'b', "", item.enabled}, {"visible", 'b', "", 1}};
  // The toggle keys exist just for checkable items: a checked one yields five properties, with
  // toggle-state 1, and a plain one three.
  if (item.checkable) {
    props.push_back({"toggle-type", 's', "checkmark"});
    props.push_back({"toggle-state", 'i', "", item.checked ? 1 : 0});
  }
  return props;
}

// The variant's content type must match the argument that follows it. sd-bus takes a boolean as an
// int, so number serves for both 'b' and 'i'.
int AppendValue(sd_bus_message* m, const MenuProp& p) {
  switch (p.type) {
    case 's':
      return sd_bus_message_append(m, "v", "s", p.text.c_str());
    case 'b':
      return sd_bus_message_append(m, "v", "b", p.number);
    default:
      return sd_bus_message_append(m, "v", "i", static_cast<std::int32_t>(p.number));
  }
}

}  // namespace

// The a{sv} of one item, or of the menu itself for id 0, with the properties asked for.
int StatusNotifierTray::AppendItem(sd_bus_message* reply, const TrayMenuItem& item,
                                   const std::vector<std::string>& names) const {
  // After a failure r stays negative, the rest of the loop does nothing and the containers stay
  // open; the callers then drop the unfinished message instead of sending it.
  int r = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "{sv}");
  for (const MenuProp& p : PropsOf(item)) {
    if (r < 0 || !Wanted(names, p.key)) continue;
    r = sd_bus_message_open_container(reply, SD_BUS_TYPE_DICT_ENTRY, "sv");
    if (r >= 0) r = sd_bus_message_append(reply, "s", p.key);
    if (r >= 0) r = AppendValue(reply, p);
    if (r >= 0) r = sd_bus_message_close_container(reply);
  }
  if (r < 0) return r;
  return sd_bus_message_close_container(reply);
}

// (ia{sv}av): the item and, for the menu itself and a depth other than 0, its items.
int StatusNotifierTray::AppendLayout(sd_bus_message* reply, int parent, int depth,
                                     const std::vector<std::string>& names) const {
  // The parent must be 0 or a known id, because the item is used below without a null check;
  // OnGetLayout makes sure of that.
  const TrayMenuItem root{};
  const TrayMenuItem* item = parent == 0 ? &root : FindItem(parent);
  int r = sd_bus_message_open_container(reply, SD_BUS_TYPE_STRUCT, "ia{sv}av");
  if (r < 0) return r;
  r = sd_bus_message_append(reply, "i", item->id);
  if (r >= 0) r = AppendItem(reply, *item, names);
  if (r >= 0) r = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "v");
  // The menu has one level, so a depth of 1 and a depth of -1 give the same answer. For an
  // ordinary item the list of children stays empty.
  if (r >= 0 && parent == 0 && depth != 0) {
    for (const TrayMenuItem& child : menu_) {
      // The children's array has variants as elements, so the struct of a child is wrapped in one
      // and two containers are closed at the end, the struct before the variant.
      r = sd_bus_message_open_container(reply, SD_BUS_TYPE_VARIANT, "(ia{sv}av)");
      if (r >= 0) r = sd_bus_message_open_container(reply, SD_BUS_TYPE_STRUCT, "ia{sv}av");
      if (r >= 0) r = sd_bus_message_append(reply, "i", child.id);
      if (r >= 0) r = AppendItem(reply, child, names);
      // The child's own list of children, empty but required by the signature.
      if (r >= 0) r = sd_bus_message_append(reply, "av", 0);
      if (r >= 0) r = sd_bus_message_close_container(reply);
      if (r >= 0) r = sd_bus_message_close_container(reply);
      if (r < 0) return r;
    }
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r < 0) return r;
  return sd_bus_message_close_container(reply);
}

// An equal list returns before the revision moves, which lets the AboutToShow handlers tell by the
// revision whether the menu changed.
void StatusNotifierTray::SetMenu(std::vector<TrayMenuItem> items) {
  if (items == menu_) return;
  // The shape is the ids and labels in order. A new label or a moved item changes it and calls for
  // a new layout; a changed check mark or enabled state leaves it alone and is sent as a property
  // update.
  const auto shape = [](const std::vector<TrayMenuItem>& v) {
    std::vector<std::pair<int, std::string>> s;
    for (const TrayMenuItem& i : v) s.emplace_back(i.id, i.separator ? std::string("-") : i.label);
    return s;
  };
  const bool relayout = shape(items) != shape(menu_);
  std::vector<TrayMenuItem> changed;
  if (!relayout) {
    // Equal shapes have equal lengths, so the index is valid in both lists.
    for (std::size_t i = 0; i < items.size(); ++i)
      if (!(items[i] == menu_[i])) changed.push_back(items[i]);
  }
  // The new list and revision are in place before a signal goes out, so a host that asks in
  // response reads the new state. Both are also kept without a bus, for a later connection to
  // serve.
  menu_ = std::move(items);
  ++menu_revision_;
  if (!bus_) return;
  // Failures here mean the connection is going; Process() finds that out.
  if (relayout) {
    (void)sd_bus_emit_signal(bus_.get(), sni::kMenuPath, sni::kMenuInterface, "LayoutUpdated", "ui",
                             menu_revision_, 0);
  } else {
    EmitPropertyUpdates(changed);
  }
}

// Sends the changed items with their full set of properties, in the same (ia{sv}) form that
// OnGetGroupProperties replies with.
void StatusNotifierTray::EmitPropertyUpdates(const std::vector<TrayMenuItem>& changed) {
  sd_bus_message* signal = nullptr;
  if (sd_bus_message_new_signal(bus_.get(), &signal, sni::kMenuPath, sni::kMenuInterface,
                                "ItemsPropertiesUpdated") < 0)
    return;
  int r = sd_bus_message_open_container(signal, SD_BUS_TYPE_ARRAY, "(ia{sv})");
  for (const TrayMenuItem& item : changed) {
    if (r >= 0) r = sd_bus_message_open_container(signal, SD_BUS_TYPE_STRUCT, "ia{sv}");
    if (r >= 0) r = sd_bus_message_append(signal, "i", item.id);
    if (r >= 0) r = AppendItem(signal, item, {});
    if (r >= 0) r = sd_bus_message_close_container(signal);
  }
  if (r >= 0) r = sd_bus_message_close_container(signal);
  // The signal's signature has a second array, which must be present even when empty.
  if (r >= 0) r = sd_bus_message_append(signal, "a(ias)", 0);
  if (r >= 0) (void)sd_bus_send(bus_.get(), signal, nullptr);
  // Sending takes its own reference to the message, so this one is released whether or not the
  // send went well.
  sd_bus_message_unref(signal);
}

// Names reach this getter through MenuVtable, and the last line answers whatever was not matched.
// A property added to the table needs its own branch, or it would be answered as an empty string
// list.
int StatusNotifierTray::GetMenuProperty(sd_bus*, const char*, const char*, const char* property,
                                        sd_bus_message* reply, void*, sd_bus_error*) {
  const std::string_view name = property;
  if (name == "Version") return sd_bus_message_append(reply, "u", kMenuVersion);
  if (name == "TextDirection") return sd_bus_message_append(reply, "s", "ltr");
  if (name == "Status") return sd_bus_message_append(reply, "s", "normal");
  return sd_bus_message_append(reply, "as", 0);  // IconThemePath
}

int StatusNotifierTray::OnGetLayout(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  const auto* self = static_cast<const StatusNotifierTray*>(userdata);
  std::int32_t parent = 0, depth = -1;
  std::vector<std::string> names;
  int r = sd_bus_message_read(m, "ii", &parent, &depth);
  if (r < 0 || (r = ReadNames(m, &names)) < 0) return r;
  // This must come before AppendLayout, which would dereference null for an unknown parent. The
  // call returns a negative value and fills the error, which sd-bus sends to the host as the
  // reply.
  if (parent != 0 && self->FindItem(parent) == nullptr)
    return sd_bus_error_setf(error, kUnknownId, "no menu item %d", parent);
  sd_bus_message* reply = nullptr;
  r = sd_bus_message_new_method_return(m, &reply);
  if (r < 0) return r;
  // The revision goes with the layout so that the host can set it against the one in
  // LayoutUpdated.
  r = sd_bus_message_append(reply, "u", self->menu_revision_);
  if (r >= 0) r = self->AppendLayout(reply, parent, depth, names);
  // With a null bus, sd-bus sends on the connection the message belongs to.
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

int StatusNotifierTray::OnGetGroupProperties(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const auto* self = static_cast<const StatusNotifierTray*>(userdata);
  std::vector<int> ids;
  std::vector<std::string> names;
  int r = ReadIds(m, &ids);
  if (r < 0 || (r = ReadNames(m, &names)) < 0) return r;
  // No ids means all items. The menu itself, id 0, is not added and has to be asked for by number.
  if (ids.empty())
    for (const TrayMenuItem& item : self->menu_) ids.push_back(item.id);
  sd_bus_message* reply = nullptr;
  r = sd_bus_message_new_method_return(m, &reply);
  if (r < 0) return r;
  r = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "(ia{sv})");
  const TrayMenuItem root{};
  for (int id : ids) {
    const TrayMenuItem* item = id == 0 ? &root : self->FindItem(id);
    if (item == nullptr) continue;  // unknown ids are left out, as the protocol has it
    if (r >= 0) r = sd_bus_message_open_container(reply, SD_BUS_TYPE_STRUCT, "ia{sv}");
    if (r >= 0) r = sd_bus_message_append(reply, "i", id);
    if (r >= 0) r = self->AppendItem(reply, *item, names);
    if (r >= 0) r = sd_bus_message_close_container(reply);
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

int StatusNotifierTray::OnGetItemProperty(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  const auto* self = static_cast<const StatusNotifierTray*>(userdata);
  std::int32_t id = 0;
  const char* name = nullptr;
  int r = sd_bus_message_read(m, "is", &id, &name);
  if (r < 0) return r;
  const TrayMenuItem root{};
  const TrayMenuItem* item = id == 0 ? &root : self->FindItem(id);
  if (item == nullptr) return sd_bus_error_setf(error, kUnknownId, "no menu item %d", id);
  // Searching the item's actual properties means that toggle-state on an item that is not
  // checkable, or label on a separator, ends in the error below.
  for (const MenuProp& p : PropsOf(*item)) {
    if (std::string_view(p.key) != name) continue;
    sd_bus_message* reply = nullptr;
    r = sd_bus_message_new_method_return(m, &reply);
    if (r < 0) return r;
    r = AppendValue(reply, p);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }
  return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "menu item %d has no property %s", id, name);
}

int StatusNotifierTray::OnEvent(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<StatusNotifierTray*>(userdata);
  std::int32_t id = 0;
  const char* type = nullptr;
  int r = sd_bus_message_read(m, "is", &id, &type);
  if (r < 0) return r;
  // Whether the click counts is settled before the reply and the callback. Other event types, and
  // clicks on separators or disabled items, are still answered but do nothing.
  const bool clicked = std::string_view(type) == "clicked" && self->Clickable(id);
  // The reply goes out first, so the host's call ends however long the command takes.
  r = sd_bus_reply_method_return(m, nullptr);
  if (clicked && self->on_menu_item) self->on_menu_item(id);
  return r;
}

// Sorts a batch of events into clicks to run and ids to report as unknown, replies, and then runs
// the clicks in the order they came.
int StatusNotifierTray::OnEventGroup(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<StatusNotifierTray*>(userdata);
  std::vector<int> clicked, unknown;
  int r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "(isvu)");
  if (r < 0) return r;
  // Entering returns a positive number while another event follows, 0 at the end of the array and
  // a negative number on an error, which is checked after the loop.
  while ((r = sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "isvu")) > 0) {
    std::int32_t id = 0;
    const char* type = nullptr;
    // The event's data and timestamp are not used but must be skipped, since a container can be
    // left only when it has been read to its end.
    if ((r = sd_bus_message_read(m, "is", &id, &type)) < 0 || (r = sd_bus_message_skip(m, "vu")) < 0 ||
        (r = sd_bus_message_exit_container(m)) < 0) {
      return r;
    }
    // Id 0 is the menu itself and so not unknown. With one enabled item 3, clicks on 0, 3 and 99
    // run 3 and report 99.
    if (id != 0 && self->FindItem(id) == nullptr) {
      unknown.push_back(id);
    } else if (std::string_view(type) == "clicked" && self->Clickable(id)) {
      clicked.push_back(id);
    }
  }
  if (r < 0) return r;
  sd_bus_message* reply = nullptr;
  r = sd_bus_message_new_method_return(m, &reply);
  if (r < 0) return r;
  r = sd_bus_message_append_array(reply, 'i', unknown.data(), unknown.size() * sizeof(int));
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  // The commands run after the reply has been handed over, so a slow one does not hold up the
  // host's call.
  for (int id : clicked)
    if (self->on_menu_item) self->on_menu_item(id);
  return r;
}

int StatusNotifierTray::OnAboutToShow(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<StatusNotifierTray*>(userdata);
  std::int32_t id = 0;
  int r = sd_bus_message_read(m, "i", &id);
  if (r < 0) return r;
  // The callback may call SetMenu, which raises the revision if the list differs. From revision 7,
  // a different list gives 8 and the reply true; an equal list leaves 7 and the reply false.
  const std::uint32_t before = self->menu_revision_;
  if (self->on_menu_opening) self->on_menu_opening();
  return sd_bus_reply_method_return(m, "b", static_cast<int>(self->menu_revision_ != before));
}

int StatusNotifierTray::OnAboutToShowGroup(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<StatusNotifierTray*>(userdata);
  std::vector<int> ids;
  int r = ReadIds(m, &ids);
  if (r < 0) return r;
  const std::uint32_t before = self->menu_revision_;
  // Runs once however many ids were sent, because they all belong to the same menu.
  if (self->on_menu_opening) self->on_menu_opening();
  std::vector<int> updates;
  // A change is reported as id 0, the menu itself, rather than item by item.
  if (self->menu_revision_ != before) updates.push_back(0);
  sd_bus_message* reply = nullptr;
  r = sd_bus_message_new_method_return(m, &reply);
  if (r < 0) return r;
  r = sd_bus_message_append_array(reply, 'i', updates.data(), updates.size() * sizeof(int));
  // The second list, for ids that were not found, is sent empty.
  if (r >= 0) r = sd_bus_message_append(reply, "ai", 0);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

const sd_bus_vtable* StatusNotifierTray::MenuVtable() {
  constexpr auto kConst = SD_BUS_VTABLE_PROPERTY_CONST;
  constexpr auto kOpen = SD_BUS_VTABLE_UNPRIVILEGED;
  // The table is static because sd-bus keeps a pointer to it for as long as the object is
  // registered. The signatures here must match what the handlers read and append.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("Version", "u", &StatusNotifierTray::GetMenuProperty, 0, kConst),
      SD_BUS_PROPERTY("TextDirection", "s", &StatusNotifierTray::GetMenuProperty, 0, kConst),
      SD_BUS_PROPERTY("Status", "s", &StatusNotifierTray::GetMenuProperty, 0, kConst),
      SD_BUS_PROPERTY("IconThemePath", "as", &StatusNotifierTray::GetMenuProperty, 0, kConst),
      SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", &StatusNotifierTray::OnGetLayout, kOpen),
      SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", &StatusNotifierTray::OnGetGroupProperties,
                    kOpen),
      SD_BUS_METHOD("GetProperty", "is", "v", &StatusNotifierTray::OnGetItemProperty, kOpen),
      SD_BUS_METHOD("Event", "isvu", "", &StatusNotifierTray::OnEvent, kOpen),
      SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", &StatusNotifierTray::OnEventGroup, kOpen),
      SD_BUS_METHOD("AboutToShow", "i", "b", &StatusNotifierTray::OnAboutToShow, kOpen),
      SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", &StatusNotifierTray::OnAboutToShowGroup, kOpen),
      SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
      SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
      SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
      SD_BUS_VTABLE_END,
  };
  return vtable;
}

}  // namespace platform
