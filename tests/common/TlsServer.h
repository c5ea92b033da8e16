/*
 * Gives tests an HTTPS endpoint on the loopback address, with certificates made on the spot. The
 * first use creates the key and certificate files, and later servers in the process share them
 * through one static object. Each server runs Python as a child process, learns its port from the
 * first line the child prints and kills the child on destruction. Requests come back through a log
 * file, read afresh on each call.
 */
#pragma once
// A local HTTPS server for the network tests: a test certificate authority and a server
// certificate for 127.0.0.1 made with openssl, and tls_server.py serving on a free port.
// Nothing leaves the machine. The tests trust the test authority explicitly.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProcessUtil.h"
#include "TestUtil.h"

extern char** environ;

namespace morvtest {

// The test authority and the server certificate, made once per test program.
struct TTestCertificates {
    TempDir Dir;
    std::string CaCert, ServerCert, ServerKey, OtherCaCert;
    // A certificate from the test authority for another name (wrong.example).
    std::string WrongNameCert, WrongNameKey;

    TTestCertificates() {
        CaCert = Dir / "ca.pem";
        ServerCert = Dir / "server.pem";
        ServerKey = Dir / "server.key";
        // No certificate made below is signed by this authority, so a client that trusts only it
        // must reject the server.
        OtherCaCert = Dir / "other-ca.pem";
        const std::string caKey = Dir / "ca.key", csr = Dir / "server.csr", ext = Dir / "ext.cnf";
        const std::string otherKey = Dir / "other-ca.key";
        WrongNameCert = Dir / "wrong.pem";
        WrongNameKey = Dir / "wrong.key";
        const std::string wrongCsr = Dir / "wrong.csr", wrongExt = Dir / "wrong.cnf";
        WriteFile(ext, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        WriteFile(wrongExt, "subjectAltName=DNS:wrong.example\nbasicConstraints=CA:FALSE\n");
        // The authority comes first because both signing steps read its certificate and key; the
        // chain stops at the first command that fails. With -nodes the keys stay unencrypted, so
        // no passphrase is asked for.
        bool ok = RunQuiet({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out",
                            CaCert, "-days", "2", "-subj", "/CN=Morvane Test CA"}) &&
                  RunQuiet({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", ServerKey, "-out", csr,
                            "-subj", "/CN=127.0.0.1"}) &&
                  RunQuiet({"openssl", "x509", "-req", "-in", csr, "-CA", CaCert, "-CAkey", caKey,
                            "-CAcreateserial", "-out", ServerCert, "-days", "2", "-extfile", ext}) &&
                  RunQuiet({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", otherKey, "-out",
                            OtherCaCert, "-days", "2", "-subj", "/CN=Other CA"}) &&
                  RunQuiet({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", WrongNameKey, "-out",
                            wrongCsr, "-subj", "/CN=wrong.example"}) &&
                  RunQuiet({"openssl", "x509", "-req", "-in", wrongCsr, "-CA", CaCert, "-CAkey", caKey,
                            "-CAcreateserial", "-out", WrongNameCert, "-days", "2", "-extfile", wrongExt});
        if (!ok) throw std::runtime_error("openssl could not make the test certificates");
    }
    // Built on the first call and kept until the program exits. If the constructor throws, the
    // next call tries again.
    static TTestCertificates& Get() {
        static TTestCertificates certs;
        return certs;
    }
};

class TTlsServer {
public:
    // wrongName: the server shows the certificate for wrong.example.
    explicit TTlsServer(bool wrongName = false) {
        TTestCertificates& c = TTestCertificates::Get();
        log_ = dir_ / "requests.log";
        WriteFile(log_, "");
        const std::string script = std::string(MORV_SOURCE_DIR) + "/tests/common/tls_server.py";
        std::vector<std::string> args = {"python3", script, wrongName ? c.WrongNameCert : c.ServerCert,
                                         wrongName ? c.WrongNameKey : c.ServerKey, log_};
        // The pointers lead into the strings of args, which must stay unchanged until the spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        int rc = posix_spawnp(&pid_, "python3", &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // Must come before the read loop: while the parent holds a write end, read would never
        // report end of file if the child died without printing.
        close(out[1]);
        if (rc != 0) throw std::runtime_error("cannot start python3");
        std::string line;
        char ch;
        while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
        close(out[0]);
        // atoi gives 0 for an empty or non-numeric line, so a child that ended early fails the
        // next check.
        port_ = std::atoi(line.c_str());
        if (port_ <= 0) throw std::runtime_error("the test server did not start");
    }
    // Waiting after the kill leaves no zombie. This body runs before dir_ is destroyed, so the
    // server is gone when its log folder is removed.
    ~TTlsServer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    TTlsServer(const TTlsServer&) = delete;
    TTlsServer& operator=(const TTlsServer&) = delete;

    // "127.0.0.1:port"
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& path) const { return "https://" + Host() + path; }
    // The requests so far, one JSON line each.
    std::vector<std::string> Requests() const {
        std::vector<std::string> lines;
        std::string text = ReadFile(log_);
        size_t start = 0;
        // Empty lines are dropped and a last line without LF is kept: for a, LF, LF, b the ends
        // are 1, 2 and 4, giving a and b.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

private:
    TempDir dir_;
    std::string log_;
    // Stays -1 until a child is started; the destructor's test matters because kill with -1
    // signals every process the user may signal.
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace morvtest
