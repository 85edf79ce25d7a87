/*
 * Runs a calendar server as a child process for one test. The constructor finds a free loopback
 * port, writes the user file and the configuration into the test's folder, starts the server and
 * polls the port until it accepts a connection or the wait runs out. Failures on the way are left
 * as text in problem_, which a test checks before using the server. The folder is held by
 * reference, so the TempDir must outlive this object.
 */
#include "RadicaleServer.h"

#include "ChildProcess.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const char kRadicale[] = "/usr/bin/radicale";

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

} // namespace

// Port 0 lets the kernel choose at bind, so getsockname has to come after it. The caller owns the
// returned descriptor; on failure port keeps its old value.
int BoundLoopbackSocket(int& port, bool listening) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        (listening && listen(fd, 8) != 0)) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool LoopbackAccepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

RadicaleServer::RadicaleServer(const TempDir& dir, int maxContentLength) : dir_(dir) {
    if (access(kRadicale, X_OK) != 0) {
        problem_ = std::string("Radicale is not installed (") + kRadicale + ")";
        return;
    }
    const int fd = BoundLoopbackSocket(port_, false);
    if (fd < 0) {
        problem_ = "no free port on 127.0.0.1";
        return;
    }
    // The socket served only to find a number; it must be closed before Radicale can bind the same
    // port.
    close(fd);
    dir.Write("users", "anna:secret\n");
    std::ostringstream config;
    config << "[server]\nhosts = 127.0.0.1:" << port_
           << "\nmax_content_length = " << maxContentLength << "\n"
           << "[auth]\ntype = htpasswd\nhtpasswd_filename = " << dir.File("users")
           << "\nhtpasswd_encryption = plain\ndelay = 0\n"
           << "[storage]\nfilesystem_folder = " << dir.File("store")
           << "\n[rights]\ntype = owner_only\n[logging]\nlevel = warning\n";
    dir.Write("radicale.conf", config.str());
    pid_ = StartChild({kRadicale, "--config", dir.File("radicale.conf")},
                      {dir.File("radicale.out"), dir.File("radicale.err"), {}, false});
    if (pid_ < 0) {
        problem_ = "Radicale cannot be started";
        return;
    }
    // Up to 150 tries 100 ms apart, about 15 seconds. The loop also ends when they are used up,
    // hence the second look below.
    for (int i = 0; i < 150 && !LoopbackAccepts(port_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!LoopbackAccepts(port_))
        problem_ = "Radicale did not start: " + ReadFileBytes(dir.File("radicale.err"));
    setenv("CALDAV_PEER_AUTH", "anna:secret", 1);
}

RadicaleServer::~RadicaleServer() {
    Stop();
}

void RadicaleServer::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        WaitChild(pid_);
        // Makes a further call do nothing, as when the destructor follows an explicit Stop.
        pid_ = -1;
    }
}

// The path needs its leading slash: "/anna/cal" becomes "collection-root/anna/cal" inside the
// store.
std::string RadicaleServer::StorageOf(const std::string& path) const {
    return dir_.File("store") + "/collection-root" + path;
}

int RadicaleServer::Peer(const std::vector<std::string>& args, std::string* out) const {
    std::vector<std::string> argv = {"/usr/bin/python3", CALDAV_PEER_SCRIPT};
    argv.insert(argv.end(), args.begin(), args.end());
    const TestPath file = dir_.File(".peer");
    const int code = RunChild(argv, {file.c_str(), dir_.File(".peer.err"), {}, false});
    if (out)
        *out = ReadFileBytes(file);
    return code;
}
