#include "sandbox/connection_drop.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace vx::sandbox {
namespace {

constexpr int kAnyPeer = -1;

int portOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET)
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

// A connected socket whose own port is localPort (so the server's side, never a client's) and
// whose peer has remotePort.
bool isConnection(int fd, int localPort, int remotePort) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  sockaddr_storage local{}, peer{};
  socklen_t localSize = sizeof local, peerSize = sizeof peer;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
    return false;
  return portOf(local) == localPort && (remotePort == kAnyPeer || portOf(peer) == remotePort);
}

// Shuts both directions of the matching sockets; the server then fails to answer on them and
// closes them itself. Answers how many matched.
int shutDownMatching(int localPort, int remotePort) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return 0;
  int matched = 0;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
    if (isConnection(static_cast<int>(fd), localPort, remotePort)) {
      shutdown(static_cast<int>(fd), SHUT_RDWR);
      ++matched;
      if (remotePort != kAnyPeer) break;
    }
  }
  closedir(dir);
  return matched;
}

} // namespace

bool dropConnection(const httplib::Request& req) {
  return shutDownMatching(req.local_port, req.remote_port) > 0;
}

void shutDownConnections(int localPort) {
  shutDownMatching(localPort, kAnyPeer);
}

} // namespace vx::sandbox
