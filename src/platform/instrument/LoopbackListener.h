#pragma once

#include <string>

namespace rv {

// A listening TCP socket on 127.0.0.1:`port` (0: one the system picks), for the servers of the
// trainer's simulated test set; its descriptor, with the port in `chosen`, or -1 with the reason
// in `problem`.
int listenOnLoopback(int port, int& chosen, std::string& problem);

// Sends all of `bytes` to a client socket; a client that takes nothing for a second loses them.
void sendToClient(int fd, std::string_view bytes);

}  // namespace rv
