#pragma once
// A Radicale calendar server for one test: 127.0.0.1 on a free port, its storage and htpasswd
// file (user "anna", password "secret") in the given folder, stopped when destroyed.
#include "TempDir.h"

#include <string>
#include <sys/types.h>
#include <vector>

class RadicaleServer {
public:
    // maxContentLength: the largest request body Radicale takes (0: no limit).
    RadicaleServer(const TempDir& dir, int maxContentLength = 0);
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    // Empty when the server runs; otherwise why not (the tests skip with it).
    const std::string& Problem() const { return problem_; }
    int Port() const { return port_; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Radicale's folder of one collection's event files.
    std::string StorageOf(const std::string& path) const;
    void Stop();

    // caldav_peer.py (python3-icalendar) with these arguments: exit code, output in out.
    int Peer(const std::vector<std::string>& args, std::string* out = nullptr) const;

private:
    const TempDir& dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string problem_;
};

// A socket bound to a free port of 127.0.0.1 (listening when asked), or -1.
int BoundLoopbackSocket(int& port, bool listening);
// Whether something accepts connections on the port of 127.0.0.1.
bool LoopbackAccepts(int port);
