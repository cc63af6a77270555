#pragma once
// Status values returned by every reading and writing operation of the model
// and of the hex writer.

#include <cstdint>

namespace kestrion {

/// Signed 32-bit result of a read, write or export: 0 success, -1 a stream
/// error or data that cannot be accepted, StatusCancelled when the user pressed
/// Cancel. Any other non-zero value is an error too. Lists stop at the first
/// non-zero status and pass it on.
using Status = std::int32_t;

inline constexpr Status StatusOk = 0;
inline constexpr Status StatusError = -1;
/// 0xFF4F5F6F, as a signed value -11575441.
inline constexpr Status StatusCancelled = static_cast<Status>(0xFF4F5F6FU);

}  // namespace kestrion
