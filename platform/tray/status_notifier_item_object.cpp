// The exported /StatusNotifierItem object: its properties, methods and signals.
#include <cstdint>
#include <string_view>

#include "platform/tray/status_notifier_names.h"
#include "platform/tray/status_notifier_tray.h"

namespace platform {

namespace {

// Appends an a(iiay) list holding the one pixmap, or none when it is empty.
int AppendPixmaps(sd_bus_message* reply, const ArgbPixmap* pixmap) {
  int r = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "(iiay)");
  if (r < 0) return r;
  if (pixmap != nullptr && !pixmap->empty()) {
    r = sd_bus_message_open_container(reply, SD_BUS_TYPE_STRUCT, "iiay");
    if (r < 0) return r;
    r = sd_bus_message_append(reply, "ii", pixmap->width, pixmap->height);
    if (r < 0) return r;
    r = sd_bus_message_append_array(reply, 'y', pixmap->bytes.data(), pixmap->bytes.size());
    if (r < 0) return r;
    r = sd_bus_message_close_container(reply);
    if (r < 0) return r;
  }
  return sd_bus_message_close_container(reply);
}

// The tooltip is (icon name, icon pixmaps, title, description); no icon of its own.
int AppendToolTip(sd_bus_message* reply, const std::string& title, const std::string& description) {
  int r = sd_bus_message_open_container(reply, SD_BUS_TYPE_STRUCT, "sa(iiay)ss");
  if (r < 0) return r;
  r = sd_bus_message_append(reply, "s", "");
  if (r < 0) return r;
  r = AppendPixmaps(reply, nullptr);
  if (r < 0) return r;
  r = sd_bus_message_append(reply, "ss", title.c_str(), description.c_str());
  if (r < 0) return r;
  return sd_bus_message_close_container(reply);
}

}  // namespace

bool StatusNotifierTray::ExportObject() {
  sd_bus_slot* slot = nullptr;
  if (sd_bus_add_object_vtable(bus_.get(), &slot, sni::kItemPath, sni::kItemInterface, Vtable(), this) < 0) {
    return false;
  }
  object_slot_.reset(slot);
  return true;
}

int StatusNotifierTray::GetProperty(sd_bus*, const char*, const char*, const char* property,
                                    sd_bus_message* reply, void* userdata, sd_bus_error*) {
  const auto* self = static_cast<const StatusNotifierTray*>(userdata);
  const std::string_view name = property;
  if (name == "Category") return sd_bus_message_append(reply, "s", "Communications");
  if (name == "Id") return sd_bus_message_append(reply, "s", self->options_.id.c_str());
  if (name == "Title") return sd_bus_message_append(reply, "s", self->title_.c_str());
  if (name == "Status") return sd_bus_message_append(reply, "s", "Active");
  if (name == "WindowId") return sd_bus_message_append(reply, "u", 0u);
  if (name == "IconName") return sd_bus_message_append(reply, "s", self->options_.icon_name.c_str());
  if (name == "IconPixmap") return AppendPixmaps(reply, &self->icon_);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return AppendPixmaps(reply, nullptr);
  if (name == "ToolTip") return AppendToolTip(reply, self->tooltip_, self->tooltip_description_);
  if (name == "ItemIsMenu") return sd_bus_message_append(reply, "b", 0);
  if (name == "Menu") return sd_bus_message_append(reply, "o", sni::kMenuPath);
  // IconThemePath, OverlayIconName, AttentionIconName and AttentionMovieName are unused.
  return sd_bus_message_append(reply, "s", "");
}

int StatusNotifierTray::OnActivate(sd_bus_message* m, void* userdata, sd_bus_error*) {
  // The reply goes out first, so the host's call ends however long raising the window takes.
  int r = sd_bus_reply_method_return(m, nullptr);
  auto* self = static_cast<StatusNotifierTray*>(userdata);
  if (self->on_activate_) self->on_activate_();
  return r;
}

int StatusNotifierTray::OnIgnoredClick(sd_bus_message* m, void*, sd_bus_error*) {
  // The menu is the D-Bus menu, which hosts open themselves; the middle button, a right
  // button sent as ContextMenu and the wheel over the tray icon do nothing.
  return sd_bus_reply_method_return(m, nullptr);
}

const sd_bus_vtable* StatusNotifierTray::Vtable() {
  constexpr auto kConst = SD_BUS_VTABLE_PROPERTY_CONST;
  // No flags: the host learns of tooltip changes from NewToolTip, as the protocol has it,
  // and introspection says that PropertiesChanged is not sent.
  constexpr std::uint64_t kSignalled = 0;
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("Category", "s", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("Id", "s", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("Title", "s", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("Status", "s", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("WindowId", "u", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("IconThemePath", "s", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("IconName", "s", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("IconPixmap", "a(iiay)", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("OverlayIconName", "s", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("AttentionIconName", "s", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("AttentionMovieName", "s", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", &StatusNotifierTray::GetProperty, 0, kSignalled),
      SD_BUS_PROPERTY("ItemIsMenu", "b", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_PROPERTY("Menu", "o", &StatusNotifierTray::GetProperty, 0, kConst),
      SD_BUS_METHOD("Activate", "ii", "", &StatusNotifierTray::OnActivate, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("SecondaryActivate", "ii", "", &StatusNotifierTray::OnIgnoredClick,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("ContextMenu", "ii", "", &StatusNotifierTray::OnIgnoredClick, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Scroll", "is", "", &StatusNotifierTray::OnIgnoredClick, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("NewTitle", "", 0),
      SD_BUS_SIGNAL("NewIcon", "", 0),
      SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
      SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
      SD_BUS_SIGNAL("NewToolTip", "", 0),
      SD_BUS_SIGNAL("NewStatus", "s", 0),
      SD_BUS_VTABLE_END,
  };
  return vtable;
}

}  // namespace platform
