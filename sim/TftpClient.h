#pragma once
// The device's TFTP client: one transfer with libcurl to or from the PC's server.

#include <string>

namespace sim {

// The address the agent answers on: a device has one address, and its TFTP client sends
// from it too, so that tests can tell the device from other hosts on loopback. Empty
// (the default) when the agent answers on every address.
void setOwnAddress(const std::string &address);

// Sends `data` as `name` (upload) or fetches `name` into `data`; false with the reason
// in `error`. blockSize 0 leaves libcurl's default. A client with `stallAfter` >= 0
// gives up silently once that many bytes have moved.
bool tftp(const std::string &host, int port, int blockSize, const std::string &name,
          bool upload, std::string &data, std::string &error, long stallAfter = -1);

} // namespace sim
