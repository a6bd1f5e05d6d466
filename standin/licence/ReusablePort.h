#pragma once

#include <sys/socket.h>

namespace tokoroya::standin {

// A stand-in started right after another on the same port must bind it at
// once, whatever the one before left in TIME_WAIT. Linux lets a socket bind
// over those only when both carry the same option, and the HTTP library
// sets SO_REUSEPORT where the stalling server sets SO_REUSEADDR: so every
// listener of the stand-in sets both.
inline void allowRebindingAtOnce(int socket)
{
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
}

} // namespace tokoroya::standin
