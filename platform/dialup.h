#pragma once
// The dial-up service the monitor watches: list the active connections, ask one
// connection's state, hang one up. The record layouts and result codes are the dial-up
// records the monitor reads (a 412-byte list entry, a 160-byte status), and every backend
// answers with the same size-and-count protocol: ERROR_BUFFER_TOO_SMALL with the size needed.
#include <cstddef>
#include <cstdint>

namespace platform {

using HRASCONN = std::uint32_t;  // 0 is the null handle; backends never reuse one within a run.

inline constexpr std::uint32_t kRasSuccess = 0;
inline constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t ERROR_BUFFER_TOO_SMALL = 603;
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_DIALUP_SERVICE = 711;  // the service could not be asked

inline constexpr std::size_t RAS_MaxEntryName = 256;
inline constexpr std::size_t RAS_MaxDeviceType = 16;
inline constexpr std::size_t RAS_MaxDeviceName = 128;

struct RASCONNA {
  std::uint32_t dwSize;
  HRASCONN hrasconn;
  char szEntryName[RAS_MaxEntryName + 1];
  char szDeviceType[RAS_MaxDeviceType + 1];
  char szDeviceName[RAS_MaxDeviceName + 1];
};
static_assert(sizeof(RASCONNA) == 412, "one connection entry is 412 bytes");

enum RASCONNSTATE : std::int32_t {
  RASCS_OpenPort = 0,
  RASCS_PortOpened = 1,
  RASCS_ConnectDevice = 2,
  RASCS_DeviceConnected = 3,
  RASCS_AllDevicesConnected = 4,
  RASCS_Authenticate = 5,
  RASCS_AuthNotify = 6,
  RASCS_AuthRetry = 7,
  RASCS_AuthCallback = 8,
  RASCS_AuthChangePassword = 9,
  RASCS_AuthProject = 10,
  RASCS_AuthLinkSpeed = 11,
  RASCS_AuthAck = 12,
  RASCS_ReAuthenticate = 13,
  RASCS_Authenticated = 14,
  RASCS_PrepareForCallback = 15,
  RASCS_WaitForModemReset = 16,
  RASCS_WaitForCallback = 17,
  RASCS_Projected = 18,
  RASCS_Interactive = 0x1000,
  RASCS_RetryAuthentication = 0x1001,
  RASCS_CallbackSetByCaller = 0x1002,
  RASCS_PasswordExpired = 0x1003,
  RASCS_Connected = 0x2000,
  RASCS_Disconnected = 0x2001,
};

struct RASCONNSTATUSA {
  std::uint32_t dwSize;
  std::int32_t rasconnstate;  // a RASCONNSTATE value, possibly one the monitor does not know
  std::uint32_t dwError;
  char szDeviceType[RAS_MaxDeviceType + 1];
  char szDeviceName[RAS_MaxDeviceName + 1];
};
static_assert(sizeof(RASCONNSTATUSA) == 160, "the status record is 160 bytes");

class DialUpService {
 public:
  virtual ~DialUpService() = default;

  // Fills up to *cb bytes of `entries` (whose first dwSize must be 412). Returns 0 with
  // *count entries filled; ERROR_BUFFER_TOO_SMALL with *cb set to the size needed;
  // any other value for an error.
  virtual std::uint32_t EnumConnections(RASCONNA* entries, std::uint32_t* cb, std::uint32_t* count) = 0;

  // 0 with status->rasconnstate filled; non-zero when the handle is not (or no longer) known.
  virtual std::uint32_t GetConnectStatus(HRASCONN conn, RASCONNSTATUSA* status) = 0;

  // 0 when the hang-up was accepted; the line may drop later.
  virtual std::uint32_t HangUp(HRASCONN conn) = 0;
};

}  // namespace platform
