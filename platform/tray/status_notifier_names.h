#pragma once
// The StatusNotifierItem protocol's names, shared by the item and its tests.

namespace platform::sni {

inline constexpr const char* kItemPath = "/StatusNotifierItem";
inline constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
inline constexpr const char* kItemNamePrefix = "org.kde.StatusNotifierItem-";

inline constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
inline constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
inline constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";

// Hosts that find this path know there is no D-Bus menu and send ContextMenu instead.
inline constexpr const char* kNoMenuPath = "/NO_DBUSMENU";

}  // namespace platform::sni
